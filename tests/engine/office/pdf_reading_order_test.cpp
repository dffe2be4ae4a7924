#include "engine/support/pdf_line_of.h"
#include "foundation/utf8.h"
#include "office/pdf_paragraph_direction.h"

#include <gmock/gmock.h>

#include <numeric>
#include <optional>

namespace ust {
namespace {

using test::lineOf;

/// A line of words 4 apart, or as far as `gaps` says, drawn in the order given by `drawn`.
PdfLine drawnLine(const std::vector<std::u32string>& words, const std::vector<std::size_t>& drawn,
                  std::vector<double> gaps) {
    gaps.resize(words.size(), 4);
    PdfLine line = lineOf(words, gaps);
    for (std::size_t at = 0; at < line.words.size(); ++at) {
        line.words[at].spaceAfter = at + 1 < line.words.size() && gaps[at] > 1;
        line.words[at].drawn = drawn[at];
    }
    return line;
}

/// A word of glyphs, each 6 wide from the left of the one before, but where it says: one that ends in '|' is drawn back
/// over the one before, and one that ends in '>' a little after it, before the next; neither has a width.
PdfLine lineOfGlyphs(const std::vector<std::u32string>& glyphs) {
    PdfLine line;
    PdfLineWord& word = line.words.emplace_back(PdfLineWord{.fontSize = 10});
    double left = 72;
    for (std::u32string glyph : glyphs) {
        const bool drawnBack = glyph.ends_with(U'|');
        const bool drawnAhead = glyph.ends_with(U'>');
        if (drawnBack || drawnAhead)
            glyph.pop_back();
        const double at = drawnBack ? left - 3 : drawnAhead ? left + 1 : left;
        for (std::size_t c = 0; c < glyph.size(); ++c)
            word.characters.push_back({.code = glyph[c],
                                       .box = {at, 90, at + (drawnBack || drawnAhead ? 0 : 6), 100},
                                       .continuesGlyph = c > 0});
        left += drawnBack ? 0 : drawnAhead ? 2 : 6;
    }
    return line;
}

std::string utf8Of(const std::u32string& text) {
    std::string utf8;
    for (const char32_t code : text)
        appendUtf8(utf8, code);
    return utf8;
}

/// The words of each line as they stand from the left, right-to-left ones in the order in which they are shown.
TEST(PdfReadingOrder, ReadsALineInTheDirectionOfItsParagraph) {
    const std::tuple<std::vector<std::u32string>, std::vector<std::size_t>, std::string, std::vector<double>> cases[] =
        {
            // Drawn from its right end, as a right-to-left paragraph's line is, though it begins with English words.
            {{U".תונכות", U"ןה", U"Word", U"Writer"}, {3, 2, 0, 1}, "Word Writer הן תוכנות.", {}},
            // Drawn from the left: a line that begins with English words reads from the left.
            {{U"Word", U"ןה", U"Writer"}, {0, 1, 2}, "Word הן Writer", {}},
            // A run of Latin words and numbers in a right-to-left line keeps its own order.
            {{U"וא", U"Microsoft", U"365", U"-ב", U"יונמ"}, {4, 3, 2, 1, 0}, "מנוי ב-Microsoft 365 או", {4, 4, 0}},
            {{U"2024", U"םולש"}, {1, 0}, "שלום 2024", {}},
            // A left-to-right line with a right-to-left word keeps its order.
            {{U"Hello", U"םולש", U"world"}, {0, 1, 2}, "Hello שלום world", {}},
        };
    for (const auto& [words, drawn, text, gaps] : cases)
        EXPECT_EQ(test::read(drawnLine(words, drawn, gaps)), text);
}

/// A number between a phrase in brackets, run left to right inside a right-to-left line, and the line's words or its
/// start, spaces apart, is no part of the phrase: it is read on its own side of it, where the text wrote it. Without
/// the brackets, touching them, or between two phrases, it reads with the phrase as it stands.
TEST(PdfReadingOrder, ReadsANumberBesideAPhraseInBracketsApartFromIt) {
    const std::pair<std::vector<std::u32string>, std::string> cases[] = {
        {{U"(The", U"Gift,", U"1905)", U"1905", U"תנשב"}, "בשנת 1905 (The Gift, 1905)"},
        {{U"םימעפ", U"12", U"(The", U"Gift)", U"הגצהה"}, "ההצגה (The Gift) 12 פעמים"},
        {{U"אוה", U"(The", U"Gift)", U"1905"}, "1905 (The Gift) הוא"},
        {{U"The", U"Gift", U"1905", U"תנשב"}, "בשנת The Gift 1905"},
        {{U"(The", U"Gift)1905", U"תנשב"}, "בשנת (The Gift)1905"},
        {{U"(A)", U"12", U"(B)", U"רפס"}, "ספר (A) 12 (B)"},
    };
    for (const auto& [words, text] : cases) {
        std::vector<std::size_t> drawn(words.size());
        std::iota(drawn.begin(), drawn.end(), 0);
        PdfLine line = drawnLine(words, drawn, {});
        line.paragraph = LineDirection::FromTheRight;
        EXPECT_EQ(test::read(line), text);
    }
}

/// A bracket at an end of a right-to-left line, touching a Latin phrase that the line breaks inside, is the phrase's
/// where the file draws it in the phrase's font and the line's right-to-left words in another: the phrase opens or
/// closes there. Drawn in the font of those words, or where one font draws the whole line, it is theirs, turned about.
TEST(PdfReadingOrder, ReadsABracketAtALinesEndDrawnInItsPhrasesFontWithThePhrase) {
    enum class Font { OfThePhrase, OfTheWords, OneForAll };
    const std::tuple<std::vector<std::u32string>, Font, std::string> cases[] = {
        {{U"(The", U"Sea", U"by", U"שדחה"}, Font::OfThePhrase, "החדש (The Sea by"},
        {{U"(The", U"Sea", U"by", U"שדחה"}, Font::OfTheWords, "החדש The Sea by)"},
        {{U"(The", U"Sea", U"by", U"שדחה"}, Font::OneForAll, "החדש The Sea by)"},
        {{U"עיגי", U"Ernest", U"1952)"}, Font::OfThePhrase, "Ernest 1952) יגיע"},
        {{U"עיגי", U"Ernest", U"1952)"}, Font::OfTheWords, "(Ernest 1952 יגיע"},
    };
    for (const auto& [words, font, text] : cases) {
        std::vector<std::size_t> drawn(words.size());
        std::iota(drawn.begin(), drawn.end(), 0);
        PdfLine line = drawnLine(words, drawn, {});
        line.paragraph = LineDirection::FromTheRight;
        for (PdfLineWord& word : line.words) {
            for (std::size_t at = 0; at < word.characters.size() && font != Font::OneForAll; ++at) {
                // The file changes fonts where a word of the other script begins, and around a bracket drawn in the
                // font of the words.
                const bool bracket = word.characters[at].code == U'(' || word.characters[at].code == U')';
                const bool afterBracket = at > 0 && (word.characters[at - 1].code == U'(');
                word.characters[at].inAnotherFont = (at == 0 && &word != &line.words.front()) ||
                                                    (font == Font::OfTheWords && (bracket || afterBracket));
            }
        }
        EXPECT_EQ(test::read(line), text) << text;
    }
}

/// A line that ends inside a phrase of the other direction than its paragraph's, as an office suite draws it: the space
/// at which it broke the line stands at the far end of the phrase, beside the bracket or quotation mark that opens it,
/// and is read at the line's end, where the page leaves it out. A quotation mark that touches the word before it
/// closes that word's quotation, and the space after it stays.
TEST(PdfReadingOrder, ReadsTheSpaceAtWhichALineBrokeInsideAPhraseOfTheOtherDirectionAtItsEnd) {
    const std::tuple<std::vector<std::u32string>, LineDirection, std::string> cases[] = {
        {{U"The", U"Gift", U"(", U"רצקה", U"רופיסה"}, LineDirection::FromTheRight, "הסיפור הקצר (The Gift"},
        {{U"a", U"very", U"\"", U"רמא", U"אוה"}, LineDirection::FromTheRight, "הוא אמר \"a very"},
        {{U"we", U"read", U"(", U"רצק", U"רופיס"}, LineDirection::FromTheLeft, "we read (סיפור קצר"},
        // Without such a sign, or after one that closes a quotation, the space stands between the phrases.
        {{U"The", U"Gift", U"\"םולש\"", U"רמא"}, LineDirection::FromTheRight, "אמר \"שלום\" The Gift"},
        {{U"The", U"Gift", U"רפסה"}, LineDirection::FromTheRight, "הספר The Gift"},
    };
    for (const auto& [words, direction, text] : cases) {
        std::vector<std::size_t> drawn(words.size());
        std::iota(drawn.begin(), drawn.end(), 0);
        PdfLine line = drawnLine(words, drawn, {});
        line.paragraph = direction;
        EXPECT_EQ(test::read(line), text);
    }
}

/// A letter that a font sets without a width, as some fonts set the alef of a lam-alef at the lam's far end, keeps its
/// place in the order of drawing: after its lam where the file draws the word from the right, as Pango does, and
/// before it where the file draws it from the left, as an office suite does.
TEST(PdfReadingOrder, ReadsALetterWithoutAWidthInTheOrderOfDrawing) {
    // "السلام" as it stands from the left, each letter 6 wide but the alef of the lam-alef, at the lam's left end.
    const std::pair<char32_t, double> shown[] = {{U'م', 6}, {U'ا', 0}, {U'ل', 6}, {U'س', 6}, {U'ل', 6}, {U'ا', 6}};
    std::vector<platform::PdfCharacter> fromTheLeft;
    double at = 72;
    for (const auto& [code, width] : shown) {
        fromTheLeft.push_back({.code = code, .box = {at, 90, at + width, 100}});
        at += width;
    }
    const std::vector<platform::PdfCharacter> fromTheRight(fromTheLeft.rbegin(), fromTheLeft.rend());
    for (const auto& drawn : {fromTheLeft, fromTheRight}) {
        PdfLine line;
        line.words.push_back({.characters = drawn, .fontSize = 10});
        EXPECT_EQ(test::read(line), "السلام") << (&drawn == &fromTheLeft ? "from the left" : "from the right");
    }
}

/// A mark that the file draws after its letter, without a width, as a word of its own, is that letter's wherever it
/// stands in the gap before the letter drawn next, even nearer the next, as justification that spreads a line's
/// clusters apart sets it; where it stands past the start of the next letter, it is the one that it stands over.
TEST(PdfReadingOrder, ReadsAMarkInTheGapAfterItsLetterWithThatLetter) {
    // Khmer "ក", the vowel sign i and "ខ", the consonants 6 wide in 10 points, 18 apart.
    const struct {
        double markAt;
        const char* read;
    } cases[] = {
        {79, "ក\u17B7ខ"},
        {90, "ក\u17B7ខ"},
        {95.5, "ក\u17B7ខ"},
        {98, "កខ\u17B7"},
    };
    for (const auto& [markAt, read] : cases) {
        PdfLine line;
        line.words.push_back(
            {.characters = {{.code = U'\u1780', .box = {72, 90, 78, 100}}}, .fontSize = 10, .drawn = 0});
        line.words.push_back(
            {.characters = {{.code = U'\u17B7', .box = {markAt, 88, markAt, 98}}}, .fontSize = 10, .drawn = 1});
        line.words.push_back(
            {.characters = {{.code = U'\u1781', .box = {96, 90, 102, 100}}}, .fontSize = 10, .drawn = 2});
        EXPECT_EQ(test::read(line), read) << markAt;
    }
}

} // namespace
} // namespace ust

namespace ust {
namespace {

/// A line moved right and down on the page.
PdfLine moved(PdfLine line, double right, double down) {
    for (PdfLineWord& word : line.words) {
        for (platform::PdfCharacter& character : word.characters)
            character.box = {character.box.left + right, character.box.top + down, character.box.right + right,
                             character.box.bottom + down};
    }
    return line;
}

/// The right end of a line's last letter.
double rightEnd(const PdfLine& line) {
    return line.words.back().characters.back().box.right;
}

/// Lines one under the other, each moved right so that it ends where `rightEnds` says, or left where it gives none.
std::vector<PdfLine> paragraphOf(const std::vector<std::vector<std::u32string>>& words,
                                 const std::vector<std::optional<double>>& rightEnds) {
    std::vector<PdfLine> lines;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const PdfLine line = lineOf(words[at], std::vector<double>(words[at].size(), 4));
        const double right = rightEnds[at] ? *rightEnds[at] - rightEnd(line) : 0;
        lines.push_back(moved(line, right, 14 * static_cast<double>(at)));
    }
    markParagraphDirections(lines);
    return lines;
}

/// A line that its letters leave open reads as its paragraph does. A stop after a letter at a line's end stands where
/// the paragraph's lines end, and tells the lines above it in the paragraph: the first line of an English sentence that
/// breaks after a Hebrew word reads from the left though it ends where the Hebrew lines above it end, and an English
/// paragraph set from the right, its stop at the left, reads from the right, its last line of English alone too, whose
/// stop ends it. Where no stop tells, a line of a right-to-left paragraph that begins with English words reads from
/// the right where it is set from the right under a line that reads from the right; a line of a paragraph set from the
/// left keeps the direction of its first letter.
TEST(PdfReadingOrder, TakesTheDirectionOfALinesParagraphFromTheLinesOfTheParagraph) {
    const std::vector<std::u32string> hebrew = {U"הרוש", U"הנושאר", U"לש", U"טסקטה"};
    const double right = 200;
    const std::tuple<std::vector<std::vector<std::u32string>>, std::vector<std::optional<double>>,
                     std::vector<std::string>>
        cases[] = {
            {{hebrew, {U"ןה", U"Word", U"Writer"}}, {right, right}, {"Word Writer הן"}},
            {{hebrew, {U"ןה", U"Word", U"Writer"}}, {right, {}}, {"הן Word Writer"}},
            // A paragraph's last line, which its stop ends, tells nothing of the line under it.
            {{{U".האבה", U"הרושה", U"לא"}, {U"English", U"one", U"תירבע"}}, {right, right}, {"English one עברית"}},
            // Dots that begin a line end no sentence.
            {{hebrew, {U"...and", U"one", U"תירבע"}}, {right, {}}, {"...and one עברית"}},
            // A stop in the next column tells nothing of the paragraph.
            {{hebrew, {U"ןה", U"Word", U"Writer"}, {U"word", U"inside", U"it."}},
             {right, right, right + 300},
             {"Word Writer הן"}},
            {{hebrew, {U"English", U"one", U"תירבע"}, {U"word", U"inside", U"it."}},
             {right, right, {}},
             {"English one עברית", "word inside it."}},
            {{hebrew, {U"תירבע", U"English", U"one"}, {U".word", U"inside", U"it"}},
             {right, right, right},
             {"English one עברית", "word inside it."}},
        };
    int tried = 0;
    for (const auto& [words, rightEnds, read] : cases) {
        const std::vector<PdfLine> lines = paragraphOf(words, rightEnds);
        ++tried;
        for (std::size_t at = 0; at < read.size(); ++at)
            EXPECT_EQ(test::read(lines[at + 1]), read[at]) << "case " << tried;
    }
}

} // namespace
} // namespace ust

namespace ust {
namespace {

/// A vowel sign drawn left of its consonant is read after it where the file gives it before the consonant, as it
/// draws it, and stays where the file gives it after the consonant, in the order of the text, though it stands left
/// of it. Each character of a word is its own glyph, 6 wide, from the left in the order given but where it says.
TEST(PdfReadingOrder, ReadsAVowelSignDrawnBeforeItsConsonantAfterIt) {
    const struct {
        std::u32string given;
        std::vector<double> lefts;
        std::string read;
    } cases[] = {
        // Bengali "কেক" and "ককে" given as they are drawn.
        {U"\u09C7\u0995\u0995", {}, "\u0995\u09C7\u0995"},
        {U"\u0995\u09C7\u0995", {}, "\u0995\u0995\u09C7"},
        // "কেক" given in the order of the text, its vowel sign drawn left of its consonant.
        {U"\u0995\u09C7\u0995", {78, 72, 84}, "\u0995\u09C7\u0995"},
        // A conjunct after its sign, and the two parts of the vowel o: "স্বো".
        {U"\u09C7\u09B8\u09CD\u09AC\u09BE", {}, "\u09B8\u09CD\u09AC\u09CB"},
        // Burmese "ကြော": the vowel sign e left of the medial ra, left of the consonant.
        {U"\u1031\u103C\u1000\u102C", {}, "\u1000\u103C\u1031\u102C"},
        // Khmer "គ្រោ": the subscript ro, one glyph, between the vowel's left part and the consonant.
        {U"\u17C1\u17D2\u179A\u1782\u17B6", {}, "\u1782\u17D2\u179A\u17C4"},
    };
    for (const auto& [given, lefts, read] : cases) {
        PdfLine line;
        PdfLineWord& word = line.words.emplace_back(PdfLineWord{.fontSize = 10});
        for (std::size_t at = 0; at < given.size(); ++at) {
            const double left = lefts.empty() ? 72 + 6 * static_cast<double>(at) : lefts[at];
            word.characters.push_back({.code = given[at], .box = {left, 90, left + 6, 100}});
        }
        // The subscript ro is one glyph.
        for (std::size_t at = 1; at < given.size(); ++at)
            word.characters[at].continuesGlyph = given[at] == U'\u179A' && given[at - 1] == U'\u17D2';
        EXPECT_EQ(test::read(line), read) << read;
    }
}

/// A glyph whose text map gives letters out of Unicode's order, or a letter that the glyph does not draw, as a text map
/// that follows the drawing gives conjuncts, is read with the letters it draws in their order, whether or not a sign
/// drawn before its consonant moves; what Unicode writes so is read as given. Each glyph is 6 wide, from the left, but
/// where it says.
TEST(PdfReadingOrder, ReadsTheLettersOfAGlyphInTheOrderOfTheText) {
    const struct {
        std::vector<std::u32string> glyphs;
        std::u32string read;
    } cases[] = {
        // Bengali's ya-phala, given as ya and virama after its consonant: "জন্য", and "ত্যে" with a vowel sign drawn
        // before the conjunct.
        {{U"\u099C", U"\u09A8", U"\u09AF\u09CD"}, U"\u099C\u09A8\u09CD\u09AF"},
        {{U"\u09C7", U"\u09A4", U"\u09AF\u09CD"}, U"\u09A4\u09CD\u09AF\u09C7"},
        // Ya and a virama after a vowel sign, where no ya-phala stands, as given.
        {{U"\u0995", U"\u09BE", U"\u09AF\u09CD"}, U"\u0995\u09BE\u09AF\u09CD"},
        // Burmese "နို", whose glyph of the vowel sign u after the sign i is given with a stacker, which stacks no
        // consonant there; a stacker before the consonant that it stacks, "ကမ္ဘာ", is kept.
        {{U"\u1014", U"\u102D", U"\u1039\u102F"}, U"\u1014\u102D\u102F"},
        {{U"\u1000", U"\u1019", U"\u1039\u1018", U"\u102C"}, U"\u1000\u1019\u1039\u1018\u102C"},
        // Burmese "မြို့": one glyph of the medial ra and the vowel sign u drawn before the consonant, the u read after
        // the vowel sign i above.
        {{U"\u103C\u102F", U"\u1019", U"\u102D", U"\u1037"}, U"\u1019\u103C\u102D\u102F\u1037"},
        // Sinhala's al-lakuna, given after a joiner: "න්", and "වේ", whose vowel's right part a glyph of the consonant
        // draws. A joiner after the al-lakuna, as "ශ්‍ර" writes it, is kept.
        {{U"\u0DB1\u200D\u0DCA"}, U"\u0DB1\u0DCA"},
        {{U"\u0DD9", U"\u0DC0\u200D\u0DCA"}, U"\u0DC0\u0DDA"},
        {{U"\u0DC1\u0DCA\u200D\u0DBB", U"\u0DD3"}, U"\u0DC1\u0DCA\u200D\u0DBB\u0DD3"},
        // Khmer "ល្ងា" and "រ៉ា", whose subscript and consonant shifter are drawn under and over the glyph of the
        // consonant and its vowel sign aa, given first; a subscript ro drawn after such a glyph, before the
        // consonant that it goes on, and after a word's last letter: "ជាប្រ", "កគ្រោ".
        {{U"\u179B\u17B6", U"\u17D2\u1784|"}, U"\u179B\u17D2\u1784\u17B6"},
        {{U"\u179A\u17B6", U"\u17C9|"}, U"\u179A\u17C9\u17B6"},
        {{U"\u1787\u17B6", U"\u17D2\u179A", U"\u1794"}, U"\u1787\u17B6\u1794\u17D2\u179A"},
        {{U"\u1787\u17B6", U"\u17D2\u179A>", U"\u1794"}, U"\u1787\u17B6\u1794\u17D2\u179A"},
        {{U"\u1780", U"\u17C1", U"\u17D2\u179A", U"\u1782", U"\u17B6"}, U"\u1780\u1782\u17D2\u179A\u17C4"},
        // Telugu and Kannada draw a conjunct's second consonant under the first, or after it, as a glyph of its own
        // given as the consonant and virama: "ధర్మం", "సత్యం", and "మత్తు", given after the vowel sign u; Kannada
        // "ಪ್ರ" and "ಮಕ್ಕಳ".
        {{U"\u0C27", U"\u0C30", U"\u0C2E\u0C4D|", U"\u0C02"}, U"\u0C27\u0C30\u0C4D\u0C2E\u0C02"},
        {{U"\u0C38", U"\u0C24", U"\u0C2F\u0C4D", U"\u0C02"}, U"\u0C38\u0C24\u0C4D\u0C2F\u0C02"},
        {{U"\u0C2E", U"\u0C24", U"\u0C41", U"\u0C24\u0C4D|"}, U"\u0C2E\u0C24\u0C4D\u0C24\u0C41"},
        {{U"\u0CAA", U"\u0CB0\u0CCD|"}, U"\u0CAA\u0CCD\u0CB0"},
        {{U"\u0CAE", U"\u0C95", U"\u0C95\u0CCD|", U"\u0CB3"}, U"\u0CAE\u0C95\u0CCD\u0C95\u0CB3"},
        // As given: a virama drawn visibly, which the glyph gives with a joiner, "ఉన్", "ಬಸ್" and "ಕಾರ್"; a consonant and
        // virama that begin a word, or follow a letter that begins no cluster, or stand after a gap.
        {{U"\u0C09", U"\u0C28\u0C4D\u200D"}, U"\u0C09\u0C28\u0C4D\u200D"},
        {{U"\u0CAC", U"\u0CB8\u0CCD\u200D"}, U"\u0CAC\u0CB8\u0CCD\u200D"},
        {{U"\u0C95", U"\u0CBE", U"\u0CB0\u0CCD\u200D"}, U"\u0C95\u0CBE\u0CB0\u0CCD\u200D"},
        {{U"\u0C2E\u0C4D", U"\u0C2E"}, U"\u0C2E\u0C4D\u0C2E"},
        {{U"\u0C09", U"\u0C28\u0C4D"}, U"\u0C09\u0C28\u0C4D"},
        {{U"\u0C2E", U"\u0C28\u0C4D>"}, U"\u0C2E\u0C28\u0C4D"},
    };
    for (const auto& [glyphs, read] : cases)
        EXPECT_EQ(test::read(lineOfGlyphs(glyphs)), utf8Of(read)) << utf8Of(read);
    // Such a form with no advance, which Poppler takes for a word of its own, read with the word that it is drawn on,
    // and the space after it kept: Telugu "మత్తు లే"; one drawn off the word before stays apart.
    for (const double drawnAt : {84.0, 60.0}) {
        PdfLine line;
        line.words.push_back({.characters = {{.code = U'\u0C2E', .box = {72, 90, 78, 100}},
                                             {.code = U'\u0C24', .box = {78, 90, 84, 100}},
                                             {.code = U'\u0C41', .box = {84, 90, 90, 100}}},
                              .fontSize = 10,
                              .drawn = 0});
        line.words.push_back(
            {.characters = {{.code = U'\u0C24', .box = {drawnAt, 90, drawnAt, 100}},
                            {.code = U'\u0C4D', .box = {drawnAt, 90, drawnAt, 100}, .continuesGlyph = true}},
             .fontSize = 10,
             .drawn = 1,
             .spaceAfter = true});
        line.words.push_back({.characters = {{.code = U'\u0C32', .box = {96, 90, 102, 100}},
                                             {.code = U'\u0C47', .box = {102, 90, 108, 100}, .continuesGlyph = true}},
                              .fontSize = 10,
                              .drawn = 2});
        EXPECT_EQ(test::read(line), drawnAt > 72 ? "\u0C2E\u0C24\u0C4D\u0C24\u0C41 \u0C32\u0C47"
                                                 : "\u0C24\u0C4D \u0C2E\u0C24\u0C41 \u0C32\u0C47")
            << drawnAt;
    }
}

/// A reph, the form of ra and virama drawn on the end of the consonant cluster that they begin, which a text map that
/// follows the drawing gives after the cluster, is read before it; a ra and virama drawn where they stand is read as
/// given. Each glyph is drawn as `lineOfGlyphs` says.
TEST(PdfReadingOrder, ReadsARephBeforeTheClusterThatItIsDrawnOn) {
    const struct {
        std::vector<std::u32string> glyphs;
        std::u32string read;
    } cases[] = {
        // Bengali "ধর্ম", Devanagari "सर्वा" with the vowel sign that the reph is drawn over too, and "ঊর্ধ্ব", whose
        // cluster is a conjunct.
        {{U"\u09A7", U"\u09AE", U"\u09B0\u09CD|"}, U"\u09A7\u09B0\u09CD\u09AE"},
        {{U"\u0938", U"\u0935", U"\u093E", U"\u0930\u094D|"}, U"\u0938\u0930\u094D\u0935\u093E"},
        {{U"\u098A", U"\u09A7\u09CD\u09AC", U"\u09B0\u09CD|"}, U"\u098A\u09B0\u09CD\u09A7\u09CD\u09AC"},
        // "কার্তিক": a vowel sign drawn before the cluster as well.
        {{U"\u0995", U"\u09BE", U"\u09BF", U"\u09A4", U"\u09B0\u09CD|", U"\u0995"},
         U"\u0995\u09BE\u09B0\u09CD\u09A4\u09BF\u0995"},
        // Malayalam's dot reph: "സൎവ്വ".
        {{U"\u0D38", U"\u0D35\u0D4D\u0D35", U"\u0D4E|"}, U"\u0D38\u0D4E\u0D35\u0D4D\u0D35"},
        // Kannada's reph, drawn after its cluster with an advance of its own: "ಧರ್ಮ".
        {{U"\u0CA7", U"\u0CAE", U"\u0CB0\u0CCD"}, U"\u0CA7\u0CB0\u0CCD\u0CAE"},
        // As given: a ra and virama with an advance of their own, "कर्"; a reph given before the cluster that it is
        // drawn on, "धर्म"; an eyelash ra, written with a joiner, "तर्‍ह"; a reph after a letter that
        // begins
        // no
        // cluster.
        {{U"\u0915", U"\u0930\u094D"}, U"\u0915\u0930\u094D"},
        {{U"\u0927", U"\u0930\u094D>", U"\u092E"}, U"\u0927\u0930\u094D\u092E"},
        {{U"\u0924", U"\u0930\u094D\u200D|", U"\u0939"}, U"\u0924\u0930\u094D\u200D\u0939"},
        {{U"\u0986", U"\u09B0\u09CD|"}, U"\u0986\u09B0\u09CD"},
    };
    for (const auto& [glyphs, read] : cases)
        EXPECT_EQ(test::read(lineOfGlyphs(glyphs)), utf8Of(read)) << utf8Of(read);
    // A reph that Poppler takes for a word of its own, drawn after the word that it ends, which may stand after the
    // word drawn next as it has no width: Assamese "সর্বসা".
    for (const std::size_t rephStands : {1, 2}) {
        PdfLine line;
        const platform::PdfCharacter sa{.code = U'\u09B8', .box = {84, 90, 90, 100}};
        const platform::PdfCharacter ra{.code = U'\u09B0', .box = {84.05, 90, 84.05, 100}};
        const platform::PdfCharacter virama{.code = U'\u09CD', .box = {84.05, 90, 84.05, 100}, .continuesGlyph = true};
        line.words.push_back({.characters = {{.code = U'\u09B8', .box = {72, 90, 78, 100}},
                                             {.code = U'\u09AC', .box = {78, 90, 84, 100}}},
                              .fontSize = 10,
                              .drawn = 0});
        if (rephStands == 1)
            line.words.push_back({.characters = {ra, virama}, .fontSize = 10, .drawn = 1});
        line.words.push_back(
            {.characters = {sa, {.code = U'\u09BE', .box = {90, 90, 96, 100}}}, .fontSize = 10, .drawn = 2});
        if (rephStands == 2)
            line.words.push_back({.characters = {ra, virama}, .fontSize = 10, .drawn = 1});
        EXPECT_EQ(test::read(line), "\u09B8\u09B0\u09CD\u09AC\u09B8\u09BE") << rephStands;
    }
}

} // namespace
} // namespace ust
