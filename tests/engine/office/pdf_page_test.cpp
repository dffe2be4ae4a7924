#include "foundation/utf8.h"
#include "office/pdf_cut_words.h"
#include "office/pdf_page.h"

#include <gmock/gmock.h>

namespace ust {
namespace {

/// Lines of words in the order in which they are read, each character 6 wide and 10 high in 10 points, drawn from
/// the right end as a right-to-left line is, 14 points apart.
platform::PdfPageText rightToLeftLines(const std::vector<std::vector<std::u32string>>& lines) {
    platform::PdfPageText text{.width = 300, .height = 200};
    double top = 90;
    for (const std::vector<std::u32string>& line : lines) {
        double right = 250;
        for (const std::u32string& shown : line) {
            platform::PdfWord& word = text.words.emplace_back(platform::PdfWord{.fontSize = 10});
            for (const char32_t code : shown) {
                word.characters.push_back({.code = code, .box = {right - 6, top, right, top + 10}});
                right -= 6;
            }
            right -= 4;
        }
        top += 14;
    }
    return text;
}

platform::PdfPageText rightToLeftLine(const std::vector<std::u32string>& words) {
    return rightToLeftLines({words});
}

/// Arabic given as the shapes that its letters take in their words, as the text map of a font that names its glyphs
/// by them gives it, is read, and found, as its letters: a ligature as the letters that it joins.
TEST(PdfPage, ReadsPresentationFormsAsTheLettersTheyShow) {
    // "باب", the lam-alef of "لا", "يأتي" whose alef carries a hamza, and the ligature "الله".
    PdfPage page = PdfPageBuilder().build(
        0, rightToLeftLine({U"\uFE91\uFE8E\uFE8F", U"\uFEFB", U"\uFEF3\uFE84\uFE97\uFEF2", U"\uFDF2"}));
    ASSERT_EQ(page.paragraphs.size(), 1u);
    EXPECT_EQ(page.textOf(page.paragraphs[0]), " باب لا يأتي الله");
    // Its words still count the characters of the text, which the highlight and the taps find.
    EXPECT_EQ(page.boxes[0].length, 16u);

    // A vowel sign in the form that it takes alone, which the mapping puts after a space, is the sign alone: "بَ".
    page = PdfPageBuilder().build(0, rightToLeftLine({U"\uFE91\uFE76\uFE8E\uFE8F"}));
    EXPECT_EQ(page.textOf(page.paragraphs[0]), " بَاب");

    // Hebrew in forms of its own: "על" with an alternative ayin, and a shin with its dot.
    page = PdfPageBuilder().build(0, rightToLeftLine({U"\uFB20\u05DC", U"\uFB2A\u05DC\u05D5\u05DD"}));
    EXPECT_EQ(page.textOf(page.paragraphs[0]), " על שׁלום");
}

/// Thai's sign am, and Lao's, that a font draws as a nikhahit and the vowel sign aa, the tone mark over the consonant
/// between them, and a text map gives glyph by glyph: read, and found, as the sign after the tone mark. A nikhahit
/// before another letter stays as it is.
TEST(PdfPage, ReadsTheSignAmThatATextMapGivesInItsTwoGlyphs) {
    const std::pair<std::u32string, std::string> words[] = {
        {U"\u0E04\u0E4D\u0E32", "คำ"},
        {U"\u0E19\u0E4D\u0E49\u0E32", "น้ำ"},
        {U"\u0E81\u0ECD\u0EB2", "ກຳ"},
        {U"\u0E2A\u0E4D\u0E01", "สํก"},
    };
    for (const auto& [shown, read] : words) {
        platform::PdfPageText text{.width = 300, .height = 200};
        platform::PdfWord& word = text.words.emplace_back(platform::PdfWord{.fontSize = 10});
        double left = 20;
        for (const char32_t code : shown) {
            const bool mark = code == U'\u0E4D' || code == U'\u0E49' || code == U'\u0ECD';
            word.characters.push_back({.code = code, .box = {mark ? left - 6 : left, 90, left, 100}});
            left += mark ? 0 : 6;
        }
        const PdfPage page = PdfPageBuilder().build(0, std::move(text));
        ASSERT_EQ(page.boxes.size(), 1u) << read;
        EXPECT_EQ(page.boxes[0].text, read);
        // Its words still count the characters of the text, which the highlight and the taps find.
        EXPECT_EQ(page.boxes[0].length, utf8_bytePositionToCharacterPosition(read)) << read;
    }
}

/// Two runs of one line, the second set after a gap a little wider than the font size, as a tab leaves it, and raised
/// by a third of it: one box in large print as in small. Runs of a script written without spaces go on without one.
TEST(PdfPage, KeepsTheRunsOfALineInOneBoxInEveryFontSize) {
    const std::tuple<std::u32string, std::u32string, std::string, std::size_t> runs[] = {
        {U"Total", U"due", "Total due", 2},
        {U"正确地保", U"持字符", "正确地保持字符", 1},
    };
    for (const auto& [first, second, read, words] : runs) {
        for (const double size : {10.0, 30.0}) {
            platform::PdfPageText text{.width = 40 * size, .height = 20 * size};
            double left = 2 * size;
            const double top = 5 * size;
            for (const auto& [shown, raised] : {std::pair{first, 0.0}, {second, size / 3}}) {
                platform::PdfWord& word = text.words.emplace_back(platform::PdfWord{.fontSize = size});
                for (const char32_t code : shown) {
                    word.characters.push_back(
                        {.code = code, .box = {left, top - raised, left + 0.6 * size, top - raised + size}});
                    left += 0.6 * size;
                }
                left += 1.2 * size;
            }
            const PdfPage page = PdfPageBuilder().build(0, std::move(text));
            ASSERT_EQ(page.boxes.size(), 1u) << size;
            EXPECT_EQ(page.boxes[0].text, read) << size;
            EXPECT_EQ(page.boxes[0].words.size(), words) << size;
        }
    }
}

/// Lines of words in the order in which they stand, from the left, each character as above; a Hebrew word's letters
/// in the order in which they are read, from its right end.
platform::PdfPageText leftToRightLines(const std::vector<std::vector<std::u32string>>& lines) {
    platform::PdfPageText text{.width = 300, .height = 200};
    double top = 90;
    for (const std::vector<std::u32string>& line : lines) {
        double left = 50;
        for (const std::u32string& shown : line) {
            platform::PdfWord& word = text.words.emplace_back(platform::PdfWord{.fontSize = 10});
            const bool hebrew = shown.front() >= 0x0590;
            for (std::size_t at = 0; at < shown.size(); ++at) {
                const double from = left + 6 * static_cast<double>(hebrew ? shown.size() - 1 - at : at);
                word.characters.push_back({.code = shown[at], .box = {from, top, from + 6, top + 10}});
            }
            left += 6 * static_cast<double>(shown.size()) + 4;
        }
        top += 14;
    }
    return text;
}

/// Lines of an English paragraph whose Hebrew phrases begin in one column are no rows of a table: a phrase of the
/// other direction, read from its far end, leaves no gap before it.
TEST(PdfPage, TakesNoLinesWithPhrasesOfTheOtherDirectionForTheRowsOfATable) {
    const std::u32string shalom = U"\u05E9\u05DC\u05D5\u05DD";
    const PdfPage page = PdfPageBuilder().build(0, leftToRightLines({{U"The", U"word", shalom, shalom, shalom},
                                                                     {U"The", U"word", shalom, shalom, shalom},
                                                                     {shalom, U"is", U"peace."}}));
    ASSERT_EQ(page.paragraphs.size(), 1u) << page.textOf(page.paragraphs[0]);
    EXPECT_TRUE(page.textOf(page.paragraphs[0]).starts_with(" The word")) << page.textOf(page.paragraphs[0]);
}

/// Lines of words as they stand from the left, a Hebrew word's letters as they are read, from its right end, each
/// character as above: every line but the last justified between 50 and 250, the last flush right, as a justified
/// paragraph set from the right is.
platform::PdfPageText justifiedFromTheRight(const std::vector<std::vector<std::u32string>>& lines) {
    platform::PdfPageText text{.width = 300, .height = 200};
    double top = 90;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const std::vector<std::u32string>& line = lines[at];
        double letters = 0;
        for (const std::u32string& shown : line)
            letters += 6 * static_cast<double>(shown.size());
        const bool last = at + 1 == lines.size();
        const double gap = last ? 4 : (200 - letters) / static_cast<double>(line.size() - 1);
        double left = last ? 250 - letters - gap * static_cast<double>(line.size() - 1) : 50;
        for (const std::u32string& shown : line) {
            platform::PdfWord& word = text.words.emplace_back(platform::PdfWord{.fontSize = 10});
            const bool hebrew = shown.front() >= 0x0590;
            for (std::size_t letter = 0; letter < shown.size(); ++letter) {
                const double from = left + 6 * static_cast<double>(hebrew ? shown.size() - 1 - letter : letter);
                word.characters.push_back({.code = shown[letter], .box = {from, top, from + 6, top + 10}});
            }
            left += 6 * static_cast<double>(shown.size()) + gap;
        }
        top += 14;
    }
    return text;
}

/// A justified paragraph set from the right, whose short last line stands against the right: its first line, of one
/// Hebrew word before many English ones, reads from the right as the rest of it does, nothing else telling it.
TEST(PdfPage, ReadsEachLineOfAJustifiedParagraphInTheDirectionOfItsLastLine) {
    const std::u32string shalom = U"\u05E9\u05DC\u05D5\u05DD";
    const PdfPage page =
        PdfPageBuilder().build(0, justifiedFromTheRight({{U"Hello", U"world", U"again", U"and", U"again", shalom},
                                                         {U"more", U"English", U"words", U"are", U"here", U"too"},
                                                         {shalom, shalom, shalom, U"and", U"more", U"words"},
                                                         {shalom, shalom}}));
    ASSERT_EQ(page.paragraphs.size(), 1u) << page.textOf(page.paragraphs[0]);
    EXPECT_TRUE(page.textOf(page.paragraphs[0]).starts_with(" \u05E9\u05DC\u05D5\u05DD Hello world"))
        << page.textOf(page.paragraphs[0]);
}

/// Two ragged lines that end alike over a short line flush left, as the office suite sets a right-to-left paragraph
/// asked to begin at its start: the short line's stop at its left end, after a Hebrew word, tells that the paragraph
/// reads from the right, though it stands against the left. A stop before an English word there tells nothing.
TEST(PdfPage, ReadsAParagraphInTheDirectionThatTheStopOfItsShortLastLineTells) {
    const std::u32string shalom = U"\u05E9\u05DC\u05D5\u05DD";
    const std::pair<std::vector<std::u32string>, std::string> cases[] = {
        {{shalom + U"."}, " שלום שלום Hello"},
        {{U".NET", U"too"}, " Hello שלום שלום"},
    };
    for (const auto& [last, read] : cases) {
        const PdfPage page =
            PdfPageBuilder().build(0, leftToRightLines({{U"Hello", shalom, shalom}, {U"Hello", shalom, shalom}, last}));
        std::string text;
        for (const PdfParagraph& paragraph : page.paragraphs)
            text += page.textOf(paragraph);
        EXPECT_THAT(text, testing::StartsWith(read)) << text;
    }
}

/// A right-to-left paragraph set flush left that begins with a line of English alone, at whose left end the file draws
/// the space at which it broke that line, as the office suite draws it where a line of such a paragraph ends: the line
/// reads with its paragraph. Without that space, or where the line stands in from the left end of the line below, it
/// is a paragraph of its own, and so is an English sentence that its stop ends.
TEST(PdfPage, KeepsALineOfEnglishAloneWithItsRightToLeftParagraphWhereItsBreakSpaceStandsAtItsLeftEnd) {
    const std::u32string shalom = U"\u05E9\u05DC\u05D5\u05DD";
    const std::u32string stop = shalom + U".";
    const struct {
        std::vector<std::u32string> english;
        bool spaceAtLeft;
        double indent;
        bool withItsParagraph;
    } cases[] = {
        {{U"\"The", U"Old", U"Man\""}, true, 0, true},
        {{U"\"The", U"Old", U"Man\""}, false, 0, false},
        {{U"The", U"Old", U"Man."}, true, 0, false},
        // Set in from the left end of the line below, it stands in no paragraph set flush left with it.
        {{U"\"The", U"Old", U"Man\""}, true, 30, false},
    };
    for (const auto& [english, spaceAtLeft, indent, withItsParagraph] : cases) {
        platform::PdfPageText text = leftToRightLines({english, {shalom, shalom, shalom, shalom}, {stop, shalom}});
        for (std::size_t word = 0; word < english.size(); ++word) {
            for (platform::PdfCharacter& character : text.words[word].characters) {
                character.box.left += indent;
                character.box.right += indent;
            }
        }
        if (spaceAtLeft)
            text.spaces.push_back({46 + indent, 98, 50 + indent, 98});
        const PdfPage page = PdfPageBuilder().build(0, std::move(text));
        const auto holding = std::ranges::find_if(page.paragraphs, [&](const PdfParagraph& paragraph) {
            return page.textOf(paragraph).find("Old") != std::string::npos;
        });
        ASSERT_NE(holding, page.paragraphs.end());
        EXPECT_EQ(page.textOf(*holding).find("\u05E9") != std::string::npos, withItsParagraph) << page.textOf(*holding);
    }
}

/// A paragraph reads in one direction, but a line of digits and signs alone reads as its paragraph does, and so does
/// a line of the other script alone where a phrase of its script runs on into it from the line beside.
TEST(PdfPage, BeginsAParagraphWhereTheDirectionOfItsLinesTurns) {
    const std::u32string shalom = U"\u05E9\u05DC\u05D5\u05DD";
    for (const auto& [middle, paragraphs] : {std::pair{std::u32string(U"2024."), 1u}, {U"Hello", 3u}}) {
        const PdfPage page = PdfPageBuilder().build(0, rightToLeftLines({{shalom, shalom}, {middle}, {shalom}}));
        EXPECT_EQ(page.paragraphs.size(), paragraphs) << page.textOf(page.paragraphs[0]);
    }
    // A Hebrew line in an English paragraph, which the stop of the line under it tells: after a Hebrew word there,
    // and before an English one.
    const std::vector<std::u32string> lastLines[] = {{shalom, U"is", U"peace."}, {U"Peace", shalom, U"too."}};
    for (const auto& [last, paragraphs] : {std::pair{lastLines[0], 1u}, {lastLines[1], 3u}}) {
        const PdfPage page =
            PdfPageBuilder().build(0, leftToRightLines({{U"Hello", U"world"}, {shalom, shalom}, last}));
        EXPECT_EQ(page.paragraphs.size(), paragraphs) << page.textOf(page.paragraphs[0]);
    }
}

/// A line of Korean that ends within a letter of its paragraph's margin, with no space drawn after it, is broken inside
/// a word, which goes on without a space; a line that ends short, or after a space that the file draws, or one of
/// Latin letters, ends a word.
TEST(PdfPage, JoinAWordThatALineOfKoreanBreaksInside) {
    const struct {
        const char* last;
        double right;
        bool spaceDrawn;
        bool joins;
    } cases[] = {
        {"서울특별시이", 295, false, true},
        {"서울특별시이", 295, true, false},
        {"서울특별시이", 250, false, false},
        {"Seoul", 295, false, false},
    };
    for (const auto& [last, right, spaceDrawn, joins] : cases) {
        std::vector<PdfPage> pages(1);
        PdfPage& page = pages[0];
        for (const auto& [text, end] : {std::pair{"대한민국의 수도는", 300.0}, {last, right}, {"며 가장 큰", 200.0}}) {
            PdfBox& box = page.boxes.emplace_back(PdfBox{.rect = {100, 0, end, 12}, .fontSize = 12, .text = text});
            box.words.push_back({0, 100, static_cast<float>(end)});
        }
        page.boxes[1].spaceDrawnAtEnd = spaceDrawn;
        page.paragraphs.push_back({0, 0, 3});
        joinCutWords(pages, "");
        EXPECT_EQ(page.boxes[1].joinsNext, joins) << last << ", " << right << ", " << spaceDrawn;
    }
}

/// A line that ends with an opening bracket, as a producer breaks a line where a phrase of the other direction begins,
/// goes on with that phrase without a space; not where the file draws a space after the bracket at the end of a line
/// read from the left, nor before words of the direction of those before the bracket, as TeX's pieces of a brace over a
/// formula stand.
TEST(PdfPage, JoinAnOpeningBracketAtALinesEndToThePhraseOfTheOtherDirectionThatItHolds) {
    const struct {
        const char* last;
        const char* next;
        bool rightToLeft;
        bool spaceDrawn;
        bool joins;
    } cases[] = {
        {"הספר הקצר (", "The Gift of the Magi", true, false, true},
        // The space drawn after its last word along it stands at the start of a line read from the right.
        {"הספר הקצר (", "The Gift of the Magi", true, true, true},
        {"we read the story (", "סיפור קצר) together", false, false, true},
        {"we read the story (", "סיפור קצר) together", false, true, false},
        {"z }| {", "Fj ◦ F", false, false, false},
        {"הספר הקצר", "The Gift of the Magi", true, false, false},
    };
    for (const auto& [last, next, rightToLeft, spaceDrawn, joins] : cases) {
        std::vector<PdfPage> pages(1);
        PdfPage& page = pages[0];
        for (const char* text : {last, next}) {
            PdfBox& box = page.boxes.emplace_back(PdfBox{.rect = {100, 0, 200, 12}, .fontSize = 12, .text = text});
            box.words.push_back({0, 100, 200});
        }
        page.boxes[0].rightToLeft = rightToLeft;
        page.boxes[0].spaceDrawnAtEnd = spaceDrawn;
        page.paragraphs.push_back({0, 0, 2});
        joinCutWords(pages, "");
        EXPECT_EQ(page.boxes[0].joinsNext, joins) << last << ", " << spaceDrawn;
    }
}

/// A fraction's denominator that the page's lines took with the words after it, and its numerator with the words
/// before it, as on a line set close under another, reads on after the slash: where its first word stands centred
/// under the numerator, a little below it, and not where the next line begins at the margin or far below.
TEST(PdfPage, ReadsADenominatorWithTheWordsAfterItOnAfterTheSlash) {
    // "mit ε = 1/" in 10 points, its numerator's word "1/" from 60 to 64, its foot at 105.
    PdfBox numerator;
    numerator.text = "mit ε = 1/";
    numerator.fontSize = 10;
    numerator.words = {{0, 20, 36}, {4, 40, 44}, {6, 48, 54}, {8, 60, 64}};
    numerator.rect = {20, 95, 64, 110};
    numerator.commonFootAbove = 5;
    const struct {
        const char* what;
        double left;
        double foot;
        bool joins;
    } cases[] = {
        {"a denominator under the numerator", 60, 110, true},
        {"a line at the margin", 20, 110, false},
        {"a line further below than one and a half of the text's size", 60, 125, false},
        {"a line level with the numerator", 60, 105, false},
    };
    for (const auto& [what, left, foot, joins] : cases) {
        PdfBox next;
        next.text = "2 ‖F‖. Folgt";
        next.fontSize = 10;
        next.words = {{0, static_cast<float>(left), static_cast<float>(left + 4)},
                      {2, static_cast<float>(left + 8), static_cast<float>(left + 30)},
                      {7, static_cast<float>(left + 34), static_cast<float>(left + 60)}};
        next.rect = {left, foot - 10, left + 60, foot + 3};
        next.commonFootAbove = 3;
        EXPECT_EQ(beginsUnderNumerator(numerator, next), joins) << what;
    }
    // Only after the slash that the fraction is read with.
    numerator.text = "mit ε = 1";
    PdfBox next;
    next.text = "2 ‖F‖";
    next.fontSize = 10;
    next.words = {{0, 60, 64}, {2, 68, 90}};
    next.rect = {60, 100, 90, 113};
    next.commonFootAbove = 3;
    EXPECT_FALSE(beginsUnderNumerator(numerator, next));
}

/// A note set in small print over the relation that a chain's step begins with, on a line of its own as TeX sets it
/// over a step of letters alone, is read before the relation, in the step's box. A run of text that is no such note
/// stays a box of its own: one in the step's size, of more words, off the relation's middle, far above it, or over a
/// step that begins with no relation, as a figure's label over a formula.
TEST(PdfPage, ReadsANoteOverARelationWithItsStep) {
    const struct {
        const char* what;
        std::vector<std::u32string> note;
        double size;
        double shift;
        double above;
        std::u32string relation;
        int rotation;
        bool joins;
    } cases[] = {
        {"a note", {U"Def.", U"5.a"}, 6, 0, 0.5, U"=", 0, true},
        {"a note over an implication, off its middle as the numbers round it", {U"(∗)"}, 7, 1.5, 0.5, U"⇒", 0, true},
        {"a line in the step's size", {U"Def.", U"5.a"}, 10, 0, 0.5, U"=", 0, false},
        {"a line of more words", {U"nach", U"dem", U"Satz", U"von", U"Euler"}, 6, 0, 0.5, U"=", 0, false},
        {"a line off the relation's middle", {U"Def.", U"5.a"}, 6, 10, 0.5, U"=", 0, false},
        {"a line far above", {U"Def.", U"5.a"}, 6, 0, -15, U"=", 0, false},
        {"a label over a letter", {U"Def.", U"5.a"}, 6, 0, 0.5, U"y", 0, false},
        {"a label that runs down the page", {U"Def.", U"5.a"}, 6, 0, 0.5, U"=", 1, false},
    };
    for (const auto& [what, note, size, shift, above, relation, rotation, joins] : cases) {
        platform::PdfPageText text{.width = 300, .height = 200};
        // The step "= xy" in 10 points, its relation 8 wide from 100, its top at 100.
        const auto addWord = [&](std::u32string_view shown, double left, double top, double fontSize, int turned) {
            platform::PdfWord& word =
                text.words.emplace_back(platform::PdfWord{.fontSize = fontSize, .rotation = turned});
            for (const char32_t code : shown) {
                word.characters.push_back({.code = code, .box = {left, top, left + 0.5 * fontSize, top + fontSize}});
                left += 0.5 * fontSize;
            }
            return left;
        };
        // The note, centred over the relation but for `shift`, its foot `above` into the step's top.
        double width = 0;
        for (const std::u32string& word : note)
            width += 0.5 * size * static_cast<double>(word.size()) + (width > 0 ? size / 4 : 0);
        double left = 104 + shift - width / 2;
        for (const std::u32string& word : note)
            left = addWord(word, left, 100 + above - size, size, rotation) + size / 4;
        text.words.push_back(platform::PdfWord{.fontSize = 10});
        text.words.back().characters.push_back({.code = relation.front(), .box = {100, 100, 108, 110}});
        addWord(U"xy", 113, 100, 10, 0);
        const PdfPage page = PdfPageBuilder().build(0, std::move(text));
        std::u32string step = relation + U" xy";
        for (auto word = note.rbegin(); joins && word != note.rend(); ++word)
            step = *word + U" " + step;
        std::string read;
        for (const char32_t code : step)
            appendUtf8(read, code);
        ASSERT_FALSE(page.boxes.empty()) << what;
        EXPECT_EQ(page.boxes.back().text, read) << what;
    }
}

} // namespace
} // namespace ust
