#include "engine/support/pdf_line_of.h"
#include "office/pdf_spaceless.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace ust {
namespace {

using test::lineOf;
using test::read;

constexpr double nowhere = std::numeric_limits<double>::quiet_NaN();

/// Between two of Poppler's words: the gap after the first, and what the file draws in it.
struct Between {
    double gap;
    bool spaceDrawn = false;
    bool stretched = false;
};

/// A word ends where the file draws a space or leaves a gap that is wide for its line; the stretch that justification
/// draws within a word, and a gap far narrower than the spaces that its line draws, part nothing.
TEST(PdfWordEnds, PartWordsWhereTheLineSetsThemApart) {
    const std::tuple<std::vector<std::u32string>, std::vector<Between>, std::string> cases[] = {
        {{U"tight", U"words", U"here"}, {{0.5, true}, {0.5, true}}, "tight words here"},
        // A kashida drawn between the parts of a word.
        {{U"ab", U"cd", U"ef"}, {{4, false, true}, {4, true}}, "abcd ef"},
        // A gap narrower than half the spaces, and one as wide as they are where the file leaves a space out.
        {{U"ab", U"cd", U"ef", U"gh"}, {{1.5}, {4, true}, {4.5}}, "abcd ef gh"},
        {{U"ab", U"cd", U"ef"}, {{4, true}, {4, true}}, "ab cd ef"},
        // A word alone on its line, its letters spaced out evenly; numbers set as far apart stay apart.
        {{U"H", U"E", U"A", U"D"}, {{7}, {7}, {7}}, "HEAD"},
        {{U"1", U"2", U"3"}, {{7}, {7}}, "1 2 3"},
        // Letters of scripts written without spaces, spread by justification wider than Poppler's measure of a space,
        // part only at a space drawn or as wide as a word space; Korean parts its words with spaces.
        {{U"กข", U"คง", U"จฉ", U"ชซ"}, {{1.5}, {2.5}, {1.5, true}}, "กขคง จฉ ชซ"},
        {{U"保", U"持", U"字"}, {{1.5}, {1.5, true}}, "保持 字"},
        {{U"한국", U"어"}, {{1.5}}, "한국 어"},
    };
    for (const auto& [words, between, text] : cases) {
        std::vector<double> gaps;
        for (const Between& after : between)
            gaps.push_back(after.gap);
        PdfLine line = lineOf(words, gaps);
        for (std::size_t at = 0; at < between.size(); ++at) {
            // Poppler's own measure of a space.
            line.words[at].spaceAfter = between[at].spaceDrawn || between[at].gap > 1;
            line.words[at].spaceDrawn = between[at].spaceDrawn;
            line.words[at].stretched = between[at].stretched;
        }
        EXPECT_EQ(read(line), text);
    }
}

/// TeX draws no space, and on a tight line of Nastaliq, whose words stand each on a slope of their own, shrinks its
/// spaces below the widest gap that the pieces of a word leave, each letter a glyph apart: a gap after a letter that
/// would have joined the next parts words however narrow, and one after a letter that joins none, or before a comma,
/// where it is as wide as the line's space. A narrower gap after such a letter is one between the pieces of a word. On
/// a page whose file draws its spaces, a gap where it draws none parts no word.
TEST(PdfWordEnds, PartTheWordsOfATightLineOfNastaliqAtTheLinesOwnSpace) {
    // "من بار سر، تم" as it stands from the left, a word space of 0.8 after "من", "بار" and "سر،", whose comma
    // touches its word, and 0.5 between the pieces of "بار".
    const std::u32string letters = U"مت،رسرابنم";
    const std::vector<double> gaps = {0, 0.8, 0, 0, 0.81, 0.5, 0, 0.79, 0};
    for (const bool spacesDrawnOnPage : {false, true}) {
        std::vector<std::u32string> words;
        for (const char32_t letter : letters)
            words.push_back(std::u32string(1, letter));
        PdfLine line = lineOf(words, gaps);
        line.spacesDrawnOnPage = spacesDrawnOnPage;
        EXPECT_EQ(read(line), spacesDrawnOnPage ? "منبارسر،تم" : "من بار سر، تم");
    }
}

/// On such a line, TeX's spaces are all of one width, the line's own: after a letter that joins none, a gap narrower
/// than that by more than their rounding, or wider, is the font's between the pieces of a word. A wider one is a space
/// only where the ink of the word after it, as the tail of a yeh barree that reaches back past its word's first
/// letter, reaches past its boxes as far as leaves the line's space.
TEST(PdfWordEnds, PartATightLineOfNastaliqAfterALetterThatJoinsNoneAtTheLinesOwnSpace) {
    // Each letter as it is read, and the gap between it and the one read before. The spaces are 1.5 wide.
    const std::vector<std::pair<char32_t, double>> read = {
        {U'ب', 0}, {U'د', 0},   {U'ب', 1.3}, {U'ب', 0}, {U'ب', 1.5}, {U'ا', 0}, {U'ب', 2.5},
        {U'ب', 0}, {U'ب', 1.5}, {U'د', 0},   {U'ب', 4}, {U'ب', 0},   {U'ے', 0},
    };
    std::vector<std::u32string> words;
    std::vector<double> gaps;
    for (auto letter = read.rbegin(); letter != read.rend(); ++letter) {
        words.push_back(std::u32string(1, letter->first));
        if (letter + 1 != read.rend())
            gaps.push_back(letter->second);
    }
    for (const bool inkReaches : {false, true}) {
        PdfLine line = lineOf(words, gaps);
        // The yeh barree, first along the line, reaches back past the two letters after it to 1.5 short of the dal.
        platform::PdfCharacter& yeh = line.words.front().characters.front();
        const double dal = line.words[3].characters.front().box.left;
        if (inkReaches)
            yeh.setInkPastEnd(dal - 1.5 - yeh.box.right);
        EXPECT_EQ(test::read(line), inkReaches ? "بدبب بابب بد ببے" : "بدبب بابب بدببے");
    }
}

/// A note's number set smaller and raised right before the note's text at the start of a line, as a note at a page's
/// foot begins, is a word of its own; one within a line, as a note's mark in the text or an exponent, stays with the
/// word beside it, and so do a number in the text's size, or smaller on its foot, and a raised word before a sign, or
/// not of digits alone.
TEST(PdfWordEnds, PartANotesNumberFromTheTextSetRightAfterIt) {
    enum class Number { Raised, OnTheFoot, RaisedInTheTextsSize };
    const std::tuple<std::vector<std::u32string>, std::vector<double>, Number, std::string> cases[] = {
        {{U"12", U"The", U"keeper"}, {0, 3}, Number::Raised, "12 The keeper"},
        {{U"log.", U"12", U"The"}, {0, 3}, Number::Raised, "log.12 The"},
        {{U"x", U"12", U"y"}, {0, 0}, Number::Raised, "x12y"},
        {{U"12", U"(a)"}, {0}, Number::Raised, "12(a)"},
        {{U"1n", U"x"}, {0}, Number::Raised, "1nx"},
        {{U"12", U"The", U"keeper"}, {0, 3}, Number::OnTheFoot, "12The keeper"},
        {{U"12", U"The", U"keeper"}, {0, 3}, Number::RaisedInTheTextsSize, "12The keeper"},
    };
    for (const auto& [words, gaps, set, text] : cases) {
        PdfLine line = lineOf(words, gaps);
        for (std::size_t at = 0; at < gaps.size(); ++at)
            line.words[at].spaceAfter = gaps[at] > 1;
        PdfLineWord& number =
            *std::ranges::find(line.words, U'1', [](const PdfLineWord& word) { return word.characters.front().code; });
        if (set != Number::RaisedInTheTextsSize)
            number.fontSize = 7;
        for (platform::PdfCharacter& character : number.characters)
            character.box = set == Number::OnTheFoot
                                ? platform::PdfRect{character.box.left, 93, character.box.right, 100}
                                : platform::PdfRect{character.box.left, 86, character.box.right, 93};
        EXPECT_EQ(read(line), text);
    }
}

/// A line of Chinese, Japanese, Thai, Lao, Khmer or Myanmar goes on with the next without a space, its signs set full
/// width among them; Korean, the symbols of every script and the letters of others keep their space.
TEST(PdfWordEnds, TellWhereALineGoesOnWithoutASpace) {
    const std::tuple<char32_t, char32_t, bool> cases[] = {
        {U'保', U'持', true}, {U'け', U'れ', true}, {U'上', U'ソ', true},  {U'、', U'文', true},
        {U'ー', U'ト', true}, {U'ฟ', U'ต', true},   {U'ກ', U'ຂ', true},    {U'ក', U'ខ', true},
        {U'က', U'ခ', true},   {U'ี', U'ค', true},    {U'한', U'국', false}, {U'a', U'b', false},
        {U'字', U'a', false}, {U'😀', U'字', false}, {U'ب', U'ت', false},   {U'क', U'ख', false},
    };
    for (const auto& [last, next, joins] : cases)
        EXPECT_EQ(joinsWithoutSpace(last, next), joins) << static_cast<std::uint32_t>(last);
}

/// A damaged file may give a glyph no place: the other words of its line are read as they stand.
TEST(PdfWordEnds, ReadTheWordsBesideAGlyphWithoutAPlace) {
    for (const std::u32string& script : {std::u32string(U"abcde"), std::u32string(U"שלוםא")}) {
        std::vector<std::u32string> words;
        std::vector<double> gaps;
        for (int word = 0; word < 12; ++word) {
            words.push_back(script.substr(word % 5, 1) + script.substr((word + 1) % 5, 1));
            gaps.push_back(word % 3 == 2 ? 40 : 4);
        }
        PdfLine line = lineOf(words, gaps);
        for (std::size_t word = 0; word < line.words.size(); word += 2)
            line.words[word].characters.push_back({.code = U'x', .box = {nowhere, nowhere, nowhere, nowhere}});
        const std::string text = read(line);
        EXPECT_EQ(std::ranges::count(text, ' '), 11) << text;
        if (script == U"abcde") {
            EXPECT_EQ(text, "ab bc cd de ea ab bc cd de ea ab bc");
        }
    }
}

} // namespace
} // namespace ust
