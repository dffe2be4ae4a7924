#include "office/pdf_paragraphs.h"

#include "foundation/room_pool.h"
#include "foundation/utf8.h"
#include "office/pdf_formula_words.h"
#include "office/pdf_line_scripts.h"
#include "office/pdf_list_markers.h"
#include "office/pdf_relation_notes.h"
#include "office/pdf_spaceless.h"
#include "office/pdf_words.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

namespace ust {
namespace {

/// As parts of the font size: how far apart two margins that line up lie at most, the narrowest gap between two cells
/// of a row, as between two boxes on one line, and how far apart the cells of two rows of a table begin or end at most,
/// to stand in one column.
constexpr double sameMarginTolerance = 0.4;
constexpr double cellGap = 1.5;
/// As a part of the font size: how far the first letter of an Arabic word that joins the next may reach past the
/// word's box towards the line's start, as Nastaliq's initial letters do, a letter's width.
constexpr double joinedReach = 1;
constexpr double sameColumnTolerance = 0.2;
/// How far from each margin of its column a centred line stands at least, and how much further from one than from the
/// other at most, in its font size.
constexpr double centredMargin = 2;
constexpr double centredSlack = 3;

constexpr std::size_t fewestLinesToJudge = 6;
/// How many of the units that a page's lines are measured in make their font size.
constexpr double unitsInFontSize = 10;
/// How much further than usual two lines lie apart where a paragraph ends or begins.
constexpr double paragraphDistance = 1.1;
constexpr double evenSpacingTolerance = 0.05;
/// As parts of the height of a line: how much wider than the usual gap between lines the gap before a paragraph is,
/// how far a first line is indented at most, and how far below the line before it a line of the same column lies at
/// most.
constexpr double widerLineGap = 0.25;
/// How finely, in points, a producer that steps its lines evenly places them, as an office suite does, and how far
/// apart two steps between the feet of such lines lie at most to be alike: each foot rounded either way.
constexpr double evenStepPlaces = 0.1;
constexpr double evenStepRounding = 0.11;
/// How many steps alike a page shows at least to be stepped evenly.
constexpr std::ptrdiff_t evenStepsToJudge = 3;
/// As a part of the font size: how far below the foot that most of a line's letters share the lowest of them stands at
/// least, where they stand at several heights.
constexpr double unevenFeet = 0.2;
/// As a part of the font size: how much further than those of most lines the letters of a line reach above or below
/// their foot at least, where a formula's tall symbols stretch it: an index or an exponent reaches less far.
constexpr double stretchedLetters = 0.3;
constexpr double widestIndent = 6;
constexpr double furthestLine = 3;
/// How many times as wide as a figure's label its column is at least.
constexpr double shortLine = 4;
/// How many lines above a line show where the margin of their column lies.
constexpr std::size_t linesToMeasure = 8;
/// As a part of the font size, how far past the margin of its column a line that the typesetter could not fit stands
/// at most: by a part of a word.
constexpr double overfullReach = 1;
/// How many lines a quotation set on lines of its own within a paragraph runs at most.
constexpr std::size_t longestQuotation = 4;
/// As a part of the font size, how far apart the ends of two lines of a justified column lie at most where the producer
/// rounds the places of its glyphs to whole points, as one that sets text for a screen does.
constexpr double roundedEnd = 0.1;
/// How many times wider than the narrowest the widest gap between the words of a loosely justified line is at most.
constexpr double evenGaps = 1.5;
/// How much of the height of the shorter of two lines that stand side by side they share at least, where the second
/// goes on in the row of the first.
constexpr double besideShare = 0.25;
/// How far apart the starts of two relations that stand one under the other are at most, as a part of the font size,
/// and how many lines above a step of a chain of equations its relation is looked for: the step may stand under a
/// fraction, whose numerator and denominator are lines of their own.
constexpr double alignedRelation = 0.15;
constexpr std::size_t linesAboveStep = 3;
/// How many lines, and words or cells of a line, the room kept from page to page holds at most.
constexpr std::size_t mostLinesKept = 1024;
constexpr std::size_t mostWordsKept = 1024;

/// Boxes that stand side by side on one line of the page. Its places are taken in the frame of the line, turned as the
/// line runs, so that it runs level and the next line of its paragraph stands below it, as the lines of vertical
/// Japanese do to the left. Where the line reads from the right, its places along the line are taken from the page's
/// right edge, so that the rules of a paragraph hold as they do from the left: its first line indented from the right,
/// its last line short at the left.
struct Line {
    struct Cell {
        double left;
        double right;
        /// Whether the word ends with a sign after which a typesetter widens the space, as after a sentence.
        bool widened = false;
        /// How much wider the word stands than its letters.
        double spread = 0;
        /// How far its first letter may reach past its box towards the line's start.
        double reach = 0;
    };

    std::size_t firstBox;
    std::size_t endBox;
    bool rightToLeft;
    /// Where it stands on the page, in the frame of the line.
    PdfRect shown;
    /// The top and the bottom of its letters, without their marks.
    double lettersTop;
    double lettersBottom;
    /// The foot that most of the letters of its longest box share.
    double foot;
    /// Where the ink of its glyphs reaches, where the file embeds the programs of their fonts and the line runs level.
    bool inked;
    double inkTop;
    double inkBottom;
    std::uint32_t footLength;
    /// Whether the words of each of its boxes stand on one baseline, as the reading gives it.
    bool oneBaseline;
    /// The same, along the line in the direction in which it is read.
    PdfRect rect;
    /// The largest of its boxes', in points.
    double fontSize;
    /// Stretches of words set far apart from each other, as a table's cells or the words of a very loose line are.
    std::vector<Cell> cells;
    std::vector<Cell> words;
    /// As its boxes'.
    std::uint8_t rotation;
};

/// How far apart two margins of these lines lie at most to line up.
double sameMargin(const Line& a, const Line& b) {
    return sameMarginTolerance * std::max(a.fontSize, b.fontSize);
}

bool widensSpace(char sign) {
    return std::string_view(".:;!?").find(sign) != std::string_view::npos;
}

/// Whether the text before `end` ends with such a sign, or with the number of a note set after it, as in "shore.12".
bool endsWidened(std::string_view text, std::size_t end) {
    std::size_t sign = end;
    while (sign > 0 && text[sign - 1] >= '0' && text[sign - 1] <= '9')
        --sign;
    // Not a decimal number's point, as in "3.14".
    const bool noted =
        sign < end && sign >= 2 && text[sign - 2] != ' ' && (text[sign - 2] < '0' || text[sign - 2] > '9');
    return sign > 0 && (sign == end || noted) && widensSpace(text[sign - 1]);
}

PdfRect alongLine(const PdfRect& rect, bool rightToLeft) {
    return rightToLeft ? PdfRect{-rect.right, rect.top, -rect.left, rect.bottom} : rect;
}

Line::Cell alongLine(const PdfBox::Word& word, bool rightToLeft) {
    return rightToLeft ? Line::Cell{-word.right, -word.left, false, word.spread}
                       : Line::Cell{word.left, word.right, false, word.spread};
}

/// The gap between two words of a line as their letters may leave it.
double gapBetween(const Line::Cell& before, const Line::Cell& word) {
    return word.left - word.reach - before.right;
}

/// Whether the letter at `at` of the text joins the next, as the first letter of most Arabic words does.
bool joinsNext(std::string_view text, std::size_t at) {
    std::int32_t offset = static_cast<std::int32_t>(at);
    UChar32 code = 0;
    U8_NEXT(text.data(), offset, std::ssize(text), code);
    return code > 0 && u_getIntPropertyValue(code, UCHAR_JOINING_TYPE) == U_JT_DUAL_JOINING;
}

void addCells(Line& line, const PdfBox& box) {
    // The words of a box keep their places across the page alone, which are along a line that runs level.
    if (box.rotation != 0) {
        const PdfRect rect = alongLine(inLineFrame(box.rect, box.rotation), line.rightToLeft);
        line.words.push_back({rect.left, rect.right});
        line.cells.push_back({rect.left, rect.right});
        return;
    }
    // The box's text holds its words one space apart, in the order in which they are read.
    std::size_t end = 0;
    if (line.words.empty())
        line.words.reserve(box.words.size());
    for (const PdfBox::Word& shown : box.words) {
        const std::size_t start = &shown == box.words.data() ? 0 : end + 1;
        end = std::min(box.text.find(' ', end + 1), box.text.size());
        Line::Cell word = alongLine(shown, line.rightToLeft);
        word.widened = endsWidened(box.text, end);
        if (line.rightToLeft && start < end && joinsNext(box.text, start))
            word.reach = joinedReach * box.fontSize;
        line.words.push_back(word);
        if (line.cells.empty() || gapBetween(line.cells.back(), word) >= cellGap * box.fontSize)
            line.cells.push_back({word.left, word.right});
        line.cells.back().right = std::max(line.cells.back().right, word.right);
    }
}

/// A line whose words are read in another order than that in which they stand, as a run of the other direction is,
/// has its cells made again from its words in the order in which they stand: the words of the run, read from its far
/// end, would otherwise leave a gap before it.
void joinCellsOutOfOrder(Line& line) {
    if (line.rotation != 0 || std::ranges::is_sorted(line.words, {}, &Line::Cell::left))
        return;
    std::vector<Line::Cell> words = line.words;
    std::ranges::sort(words, {}, &Line::Cell::left);
    line.cells.clear();
    for (const Line::Cell& word : words) {
        if (line.cells.empty() || gapBetween(line.cells.back(), word) >= cellGap * line.fontSize)
            line.cells.push_back({word.left, word.right});
        line.cells.back().right = std::max(line.cells.back().right, word.right);
    }
}

/// Whether the two share more than the part `share` of the height of the shorter.
bool level(const PdfRect& a, const PdfRect& b, double share = 0.5) {
    const double overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return overlap > std::min(a.height(), b.height()) * share;
}

/// Whether it holds a letter of either direction: a line of digits and signs alone reads as its paragraph does.
bool tellsDirection(const PdfBox& box) {
    const std::string& text = box.text;
    for (std::int32_t at = 0; at < std::ssize(text);) {
        UChar32 code = 0;
        U8_NEXT(text.data(), at, std::ssize(text), code);
        const UCharDirection direction = u_charDirection(code);
        if (direction == U_LEFT_TO_RIGHT || direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC)
            return true;
    }
    return false;
}

/// As the box stands across its line, but for a formula's big opening delimiter that it begins with, whose ink reaches
/// past the box by more than half its font size: TeX hangs it from its box down the height of what it encloses, as
/// `\left(` a fraction's numerator and denominator, which stand within its line.
PdfRect withDelimiterInk(const PdfBox& box) {
    PdfRect shown = inLineFrame(box.rect, box.rotation);
    if (box.rotation != 0 || !box.inked || box.text.empty() ||
        std::min(box.inkBelowTop, box.inkAboveBottom) >= -box.fontSize / 2)
        return shown;
    UChar32 first = 0;
    std::int32_t at = 0;
    U8_NEXT(box.text.data(), at, std::ssize(box.text), first);
    if (u_charType(first) != U_START_PUNCTUATION)
        return shown;
    shown.top = std::min(shown.top, shown.top + box.inkBelowTop);
    shown.bottom = std::max(shown.bottom, shown.bottom - box.inkAboveBottom);
    return shown;
}

bool mayEndParagraph(const PdfBox& box);

/// Whether the upright box `next` stands on the line under the box before it, though the two seem level: that box ends
/// its sentence, as a paragraph's short last line does, and the foot that most of the next one's letters share lies
/// further below its own than a font size, as that of the next paragraph's first line does. A line that holds a
/// formula's fraction reaches up past its foot by far more than its letters do, as far as into the line above; a
/// fraction's terms, one over the other, part no sentence.
bool beginsUnderShortLine(const PdfBox& box, const PdfBox& next) {
    if (box.rotation != 0 || next.rotation != 0)
        return false;
    const auto foot = [](const PdfBox& of) { return of.rect.bottom - of.commonFootAbove; };
    return foot(next) - foot(box) > std::max(box.fontSize, next.fontSize) && mayEndParagraph(box);
}

/// The room that the words and cells of lines took, given back for the lines of the next page: as many lines as a page
/// holds, each of as many words as a line holds.
using CellRooms = RoomPool<Line::Cell, 2 * mostLinesKept, mostWordsKept>;

/// The lines of the boxes, made in `lines` over those read before: each line takes the room that the words and cells
/// of the one before it in its place took, so that most lines take no memory of their own. What a page of many lines,
/// or a line of many words, took is not kept for the next.
const std::vector<Line>& linesOf(std::span<const PdfBox> boxes, std::vector<Line>& lines) {
    CellRooms& rooms = CellRooms::ofThread();
    // Given back from the last line on, so that each line in its place takes back the room it gave.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        rooms.give(std::move(line->cells));
        rooms.give(std::move(line->words));
    }
    lines.clear();
    if (lines.capacity() > mostLinesKept)
        std::vector<Line>().swap(lines);
    std::size_t count = 0;
    const auto startLine = [&](Line line) {
        line.words = rooms.take();
        line.cells = rooms.take();
        lines.push_back(std::move(line));
        ++count;
    };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const PdfRect shown = inLineFrame(boxes[i].rect, boxes[i].rotation);
        // The marks of the letters stand above and below them on the page.
        const bool upright = boxes[i].rotation == 0;
        const double lettersTop = shown.top + (upright ? boxes[i].marksAbove : 0);
        const double lettersBottom = shown.bottom - (upright ? boxes[i].marksBelow : 0);
        const double foot = shown.bottom - (upright ? boxes[i].commonFootAbove : 0);
        const bool inked = upright && boxes[i].inked;
        const double inkTop = shown.top + boxes[i].inkBelowTop;
        const double inkBottom = shown.bottom - boxes[i].inkAboveBottom;
        if (count > 0 && boxes[i - 1].rotation == boxes[i].rotation &&
            level(withDelimiterInk(boxes[i - 1]), withDelimiterInk(boxes[i])) &&
            !standsOnLineBelow(boxes[i - 1], boxes[i]) && !beginsUnderShortLine(boxes[i - 1], boxes[i])) {
            Line& line = lines[count - 1];
            line.endBox = i + 1;
            line.shown = enclosing(line.shown, shown);
            line.rect = alongLine(line.shown, line.rightToLeft);
            line.fontSize = std::max(line.fontSize, boxes[i].fontSize);
            line.oneBaseline = line.oneBaseline && boxes[i].oneBaseline;
            line.lettersTop = std::min(line.lettersTop, lettersTop);
            line.lettersBottom = std::max(line.lettersBottom, lettersBottom);
            line.inked = line.inked && inked;
            line.inkTop = std::min(line.inkTop, inkTop);
            line.inkBottom = std::max(line.inkBottom, inkBottom);
            if (boxes[i].length > line.footLength) {
                line.foot = foot;
                line.footLength = boxes[i].length;
            }
        } else {
            const bool rightToLeft =
                tellsDirection(boxes[i]) || count == 0 ? boxes[i].rightToLeft : lines[count - 1].rightToLeft;
            startLine({i,
                       i + 1,
                       rightToLeft,
                       shown,
                       lettersTop,
                       lettersBottom,
                       foot,
                       inked,
                       inkTop,
                       inkBottom,
                       boxes[i].length,
                       boxes[i].oneBaseline,
                       alongLine(shown, rightToLeft),
                       boxes[i].fontSize,
                       {},
                       {},
                       boxes[i].rotation});
        }
        addCells(lines[count - 1], boxes[i]);
    }
    for (Line& line : lines)
        joinCellsOutOfOrder(line);
    return lines;
}

/// Whether the word that ends at `end` of the text is Greek: its last letter is, past the quotes, brackets and marks
/// after it, which belong to no script of their own.
bool endsGreekWord(std::string_view text, std::int32_t end) {
    for (std::int32_t at = end; at > 0;) {
        UChar32 code = 0;
        U8_PREV(text.data(), 0, at, code);
        if (u_isUWhiteSpace(code))
            return false;
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(code, &status);
        if (U_FAILURE(status))
            return false;
        if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED)
            return script == USCRIPT_GREEK;
    }
    return false;
}

/// Whether the sign after the text up to `end` ends a sentence. Greek asks its questions with the sign of a semicolon:
/// its own question mark, which is canonically a semicolon and which normalisation turns into one, or the semicolon
/// that Greek keyboards type. Neither ends a sentence by Unicode's rule of sentences, yet after a Greek word either
/// does, as a listener hears it; after a word of another script a semicolon goes on with its sentence. Khmer's khan is
/// its full stop and its bariyoosan ends a text, Hebrew's sof pasuq ends a verse, and Tibetan's shads, single, double
/// or set with a tsheg or an ornament, end its clauses and sentences, as it has no other stop, though Unicode lists
/// them only as terminal punctuation, as it does the comma.
bool endsSentenceWith(UChar32 sign, std::string_view text, std::int32_t end) {
    if (sign == ';' || sign == U'\u037E')
        return endsGreekWord(text, end);
    return u_hasBinaryProperty(sign, UCHAR_S_TERM) || sign == U'\u17D4' || sign == U'\u17D5' || sign == U'\u05C3' ||
           (sign >= 0x0F0D && sign <= 0x0F12);
}

/// Whether the box's text ends a sentence, before any closing quotes and brackets, as the last line of a paragraph
/// mostly does. A line that ends otherwise, with a word, a comma or a cut word, goes on with its paragraph.
bool closesSentence(const PdfBox& box) {
    const std::string& text = box.text;
    for (std::int32_t at = std::ssize(text); at > 0;) {
        UChar32 code = 0;
        U8_PREV(text.data(), 0, at, code);
        const std::int8_t type = u_charType(code);
        if (type == U_END_PUNCTUATION || type == U_FINAL_PUNCTUATION || code == '"' || code == '\'' || code == ' ')
            continue;
        return endsSentenceWith(code, text, at);
    }
    return false;
}

/// What the rules ask of each box of the page whose paragraphs are being parted, found where a rule first asks it: the
/// rules ask it of the lines around each line again and again. Whether the box ends a sentence, and how many of its
/// first words are of a formula, all of them and up to the first place where it may break. It lasts as long as the
/// parting of the page, whose boxes stay as they are meanwhile, on the thread that parts them.
bool holdsRelationWord(const PdfBox& box);

class BoxAnswers {
public:
    explicit BoxAnswers(std::span<const PdfBox> boxes) : boxes_(boxes), outer_(current()) {
        answers_.assign(boxes.size(), {});
        current() = this;
    }
    ~BoxAnswers() { current() = outer_; }
    BoxAnswers(const BoxAnswers&) = delete;
    BoxAnswers& operator=(const BoxAnswers&) = delete;

    /// Whether the box ends a sentence.
    static bool endsSentence(const PdfBox& box) { return answer(box, &Answers::sentence, closesSentence); }

    /// Whether a word of the box is a relation, as "=" or ":=" is: asked of each line that may show a formula, and of
    /// the line under each.
    static bool holdsRelation(const PdfBox& box) { return answer(box, &Answers::relation, holdsRelationWord); }

    /// How many of the box's first words are of a formula.
    static std::size_t formulaWordsAtStart(const PdfBox& box) {
        Answers* answers = of(box);
        if (!answers)
            return wordsOfFormulaAtStart(box);
        if (answers->formulaWords == unknown)
            answers->formulaWords = static_cast<std::int32_t>(wordsOfFormulaAtStart(box));
        return static_cast<std::size_t>(answers->formulaWords);
    }

    /// How many of them run up to the first place where the formula may break.
    static std::size_t formulaWordsBeforeBreak(const PdfBox& box) {
        Answers* answers = of(box);
        if (!answers)
            return wordsOfFormulaBeforeBreak(box, wordsOfFormulaAtStart(box));
        if (answers->formulaWordsBeforeBreak == unknown)
            answers->formulaWordsBeforeBreak =
                static_cast<std::int32_t>(wordsOfFormulaBeforeBreak(box, formulaWordsAtStart(box)));
        return static_cast<std::size_t>(answers->formulaWordsBeforeBreak);
    }

    /// Whether the box of the page ends its line with a sentence's stop within a bracket opened on the line and left
    /// open, as in "(see p." over "4) and string": a number at the next line's start closes the bracket and begins no
    /// item of a list. Asked only before a line that begins as an item does.
    static bool endsInOpenBracket(const PdfBox& box) {
        BoxAnswers* page = current();
        if (!page || !of(box) || !endsSentence(box))
            return false;
        const auto index = static_cast<std::size_t>(&box - page->boxes_.data());
        const auto line = std::ranges::lower_bound(page->lines_, index + 1, {}, &Line::endBox);
        if (line == page->lines_.end() || line->endBox != index + 1)
            return false;
        int depth = 0;
        for (std::size_t at = line->firstBox; at < line->endBox; ++at) {
            const std::string& text = page->boxes_[at].text;
            for (std::int32_t offset = 0; offset < std::ssize(text);) {
                UChar32 code = 0;
                U8_NEXT(text.data(), offset, std::ssize(text), code);
                // Quotation marks are no brackets: German opens its quotes with a sign that others close theirs with.
                const auto pairing = u_getIntPropertyValue(code, UCHAR_BIDI_PAIRED_BRACKET_TYPE);
                if (pairing == U_BPT_OPEN)
                    ++depth;
                else if (pairing == U_BPT_CLOSE)
                    depth = std::max(0, depth - 1);
            }
        }
        return depth > 0;
    }

    /// The page's lines, in the order of their boxes.
    void setLines(std::span<const Line> lines) { lines_ = lines; }

private:
    static constexpr std::int32_t unknown = -1;

    struct Answers {
        std::int32_t sentence = unknown;
        std::int32_t formulaWords = unknown;
        std::int32_t formulaWordsBeforeBreak = unknown;
        std::int32_t relation = unknown;
    };

    /// The box's answer to `ask`, kept in `kept` where the box is of the page.
    static bool answer(const PdfBox& box, std::int32_t Answers::*kept, bool (*ask)(const PdfBox&)) {
        Answers* answers = of(box);
        if (!answers)
            return ask(box);
        if (answers->*kept == unknown)
            answers->*kept = ask(box) ? 1 : 0;
        return answers->*kept == 1;
    }

    static BoxAnswers*& current() {
        thread_local BoxAnswers* parting = nullptr;
        return parting;
    }

    /// Nothing for a box of another page.
    static Answers* of(const PdfBox& box) {
        BoxAnswers* page = current();
        const std::less<const PdfBox*> before;
        if (!page || before(&box, page->boxes_.data()) || !before(&box, page->boxes_.data() + page->boxes_.size()))
            return nullptr;
        return &page->answers_[static_cast<std::size_t>(&box - page->boxes_.data())];
    }

    std::span<const PdfBox> boxes_;
    std::span<const Line> lines_;
    std::vector<Answers> answers_;
    BoxAnswers* outer_;
};

bool mayEndParagraph(const PdfBox& box) {
    return BoxAnswers::endsSentence(box);
}

/// Whether the line ends with the space at which the layout broke it, which the file gives for no glyph.
bool givesBreakSpace(std::span<const PdfBox> boxes, const Line& line) {
    const PdfBox& last = boxes[line.endBox - 1];
    return last.spaceGivenAtEnd && !last.spaceDrawnAtEnd;
}

/// Whether the box ends a sentence, or ends a word with a sign that its font lacks, which the file gives as the
/// replacement character: a font of one script may lack the stops and commas that the text sets in it, and the sign may
/// have been either. Where the room after the line tells, such a line may end its paragraph as a sentence's does.
bool mayEndWithLackingSign(const PdfBox& box) {
    if (mayEndParagraph(box))
        return true;
    const std::string_view text = box.text;
    std::int32_t at = std::ssize(text);
    UChar32 code = 0;
    U8_PREV(text.data(), 0, at, code);
    if (code != U'\uFFFD' || at == 0)
        return false;
    U8_PREV(text.data(), 0, at, code);
    return u_isalpha(code) || u_charType(code) == U_NON_SPACING_MARK;
}

/// Whether the box ends in a letter of a script that marks the end of no sentence, as Thai, which parts its sentences
/// by spaces alone and ends its paragraphs in a letter.
bool endsInScriptWithoutStops(const PdfBox& box) {
    const auto last = static_cast<UChar32>(utf8_lastCharacter(box.text));
    UErrorCode status = U_ZERO_ERROR;
    return last > 0 && uscript_getScript(last, &status) == USCRIPT_THAI && U_SUCCESS(status);
}

/// Whether the box begins with a letter that joins the next, as the first letter of most Arabic words does: the file
/// gives its glyph the advance of its font, where its shaped form may reach far past it, as Nastaliq's initial letters
/// reach past their boxes towards the line's start. Such a line may seem to begin short of its margin, and its first
/// word to be narrower than it is.
bool beginsJoined(const PdfBox& box) {
    return !box.text.empty() && joinsNext(box.text, 0);
}

/// Whether the line that begins with the box `next` has a start too uncertain to part it from the line that ends with
/// `last`, within its sentence: neither where it begins nor the width of its first word tells, only a wider gap.
bool startsUncertainlyAfter(const PdfBox& last, const PdfBox& next) {
    return beginsJoined(next) && !mayEndParagraph(last);
}

bool beginsInLowerCase(const PdfBox& box) {
    const auto code = static_cast<UChar32>(utf8_firstCharacter(box.text));
    return code > 0 && u_islower(code);
}

/// Whether the text begins with a relation sign.
bool beginsWithRelationSign(std::string_view text) {
    const auto code = static_cast<UChar32>(utf8_firstCharacter(text));
    return code > 0 && isRelationSign(code);
}

/// Whether the text begins with "=" or a relation sign beyond ASCII, as a step of a chain of equations may, set right
/// before its first term: not "<" or ">", which begin a line of markup.
bool beginsWithStepRelation(std::string_view text) {
    const auto code = static_cast<UChar32>(utf8_firstCharacter(text));
    return code == '=' || (code >= 0x80 && isRelationSign(code));
}

/// Which of the box's words is the relation that it begins with, if it begins with one: its first word, or the first
/// after the words of a note set in small print over it, as "Def. 55.b" names what a step of a chain of equations
/// follows from above its "=": the last of them reaches past the relation's start.
std::optional<std::size_t> leadingRelationOf(const PdfBox& box) {
    const std::string_view text = box.text;
    std::int32_t byte = 0;
    std::uint32_t character = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::size_t at = 0; at < box.words.size() && at <= longestNoteOverRelation; ++at) {
        const PdfBox::Word& word = box.words[at];
        while (character < word.offset && byte < length) {
            U8_FWD_1(text.data(), byte, length);
            ++character;
        }
        if (byte >= length)
            return std::nullopt;
        if (isRelationAlone(text.substr(static_cast<std::size_t>(byte)))) {
            if (at == 0 || word.left < box.words[at - 1].right)
                return at;
            return std::nullopt;
        }
        // A step that TeX sets with its relation right before its first term, as "=R²(…)" in an array.
        if (at == 0 && beginsWithStepRelation(text))
            return at;
    }
    return std::nullopt;
}

/// Whether the box's text begins with a relation alone, as "=" or "⇒", before a space: the next step of a chain of
/// equations set one under the other, which goes on with the line above.
bool beginsWithRelation(const PdfBox& box) {
    return leadingRelationOf(box).has_value();
}

/// Whether the relation that the line begins with stands right under a relation of the lines above, as TeX sets each
/// step of a chain of equations with its relation under that of the step before.
bool relationStandsUnderRelation(std::span<const PdfBox> boxes, const std::vector<Line>& lines, std::size_t line) {
    const PdfBox& first = boxes[lines[line].firstBox];
    const std::optional<std::size_t> relation = leadingRelationOf(first);
    if (!relation || first.rotation != 0)
        return false;
    const double left = first.words[*relation].left;
    const double tolerance = alignedRelation * first.fontSize;
    for (std::size_t at = lines[line - std::min(line, linesAboveStep)].firstBox; at < lines[line - 1].endBox; ++at) {
        const PdfBox& box = boxes[at];
        if (box.rotation != 0)
            continue;
        // The words of the box, each found at its offset in characters.
        std::int32_t byte = 0;
        std::uint32_t character = 0;
        const auto length = static_cast<std::int32_t>(box.text.size());
        for (const PdfBox::Word& word : box.words) {
            while (character < word.offset && byte < length) {
                U8_FWD_1(box.text.data(), byte, length);
                ++character;
            }
            if (std::abs(word.left - left) > tolerance || byte >= length)
                continue;
            if (beginsWithRelationSign(std::string_view(box.text).substr(static_cast<std::size_t>(byte))))
                return true;
        }
    }
    return false;
}

/// Whether the text begins with a letter in lower case or with one of a script that has no capitals, as Tamil.
bool beginsWithoutCapital(std::string_view text) {
    const auto code = static_cast<UChar32>(utf8_firstCharacter(text));
    return code > 0 && u_isalpha(code) && !u_isupper(code) && !u_istitle(code);
}
bool beginsWithoutCapital(const PdfBox& box) {
    return beginsWithoutCapital(std::string_view(box.text));
}

/// Whether the box's text ends within its sentence before the box `next`: with a comma, or with a word that the next
/// goes on from without a capital, past closing quotes. A sign that the font lacks, given as the replacement
/// character, may have been a stop; a word before a capital, a heading's, or a formula's letter in brackets may end
/// its sentence without one; and Thai ends its paragraphs in a letter.
bool goesOnInSentence(const PdfBox& box, const PdfBox& next) {
    static constexpr std::u32string_view commas = U",\u060C\u055D\u3001\uFF0C\uFE50\uFF64\u1802\u1808";
    const std::string& text = box.text;
    for (std::int32_t at = std::ssize(text); at > 0;) {
        UChar32 code = 0;
        U8_PREV(text.data(), 0, at, code);
        const std::int8_t type = u_charType(code);
        if (type == U_FINAL_PUNCTUATION || code == '"' || code == '\'' || code == ' ')
            continue;
        if (commas.find(static_cast<char32_t>(code)) != std::u32string_view::npos)
            return true;
        // Myanmar writes a few words as signs of their own, as "၏" for "of": they end no sentence.
        const bool wordSign = code >= 0x104C && code <= 0x104F;
        const bool letter =
            u_isalpha(code) || type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || wordSign;
        return letter && !endsInScriptWithoutStops(box) && beginsWithoutCapital(next);
    }
    return false;
}

/// Whether the box ends in a letter of a script that parts its phrases with spaces and ends no sentence with a stop of
/// its own, as Thai and Lao do, and the next begins with one: nothing at the line's end tells a paragraph's end.
bool runsOnWithoutStop(const PdfBox& box, const PdfBox& next) {
    const auto unstopped = [](char32_t letter) {
        return partsPhrasesWithSpaces(letter) && !isLetterOfScriptWithStops(letter);
    };
    return unstopped(utf8_lastCharacter(box.text)) && unstopped(utf8_firstCharacter(next.text));
}

/// How tall the letters of most of a page's lines stand, as a part of their font size, and whether each line holds
/// letters that reach much further above or below their foot than those of most lines: a line read from the left
/// that holds a formula's tall symbols. The letters of a line read from the right may stand at several heights, as
/// Nastaliq's do, and its gaps are told apart otherwise.
struct PlainLetters {
    double height;
    /// Whether the line's letters reach that far above their foot, and whether below it.
    std::vector<bool> stretchedAbove;
    std::vector<bool> stretchedBelow;
};

PlainLetters plainLettersOf(const std::vector<Line>& lines) {
    std::vector<double> above;
    std::vector<double> below;
    std::vector<double> heights;
    above.reserve(lines.size());
    below.reserve(lines.size());
    heights.reserve(lines.size());
    for (const Line& line : lines) {
        const double size = line.fontSize > 0 ? line.fontSize : 1;
        above.push_back((line.foot - line.lettersTop) / size);
        below.push_back((line.lettersBottom - line.foot) / size);
        heights.push_back(above.back() + below.back());
    }
    // Most lines are plain, or a quarter of them at least.
    const auto lowestQuarter = [](std::vector<double> values) {
        std::ranges::nth_element(values, values.begin() + std::ssize(values) / 4);
        return values[values.size() / 4];
    };
    const double plainAbove = lowestQuarter(above);
    const double plainBelow = lowestQuarter(below);
    PlainLetters plain{lowestQuarter(heights), {}, {}};
    plain.stretchedAbove.reserve(lines.size());
    plain.stretchedBelow.reserve(lines.size());
    for (std::size_t at = 0; at < lines.size(); ++at) {
        plain.stretchedAbove.push_back(!lines[at].rightToLeft && above[at] - plainAbove > stretchedLetters);
        plain.stretchedBelow.push_back(!lines[at].rightToLeft && below[at] - plainBelow > stretchedLetters);
    }
    return plain;
}

/// Whether a box of the line holds a formula displayed with its limits over and under its operator.
bool isDisplayed(std::span<const PdfBox> boxes, const Line& line) {
    return std::any_of(boxes.begin() + static_cast<std::ptrdiff_t>(line.firstBox),
                       boxes.begin() + static_cast<std::ptrdiff_t>(line.endBox),
                       [](const PdfBox& box) { return box.displayed; });
}

/// How a page's lines lie to each other, in whole units of a tenth of the font size of most of them, as a point is of
/// ten-point print: so that the small differences of a page's rounding part nothing, in large print or small. The
/// distance is taken between their right ends, so that the short last line of a paragraph stands out as much as a gap
/// does.
class Spacing {
public:
    Spacing(std::span<const PdfBox> boxes, const std::vector<Line>& lines) : boxes_(boxes), lines_(lines) {
        if (lines.empty())
            return;
        std::vector<double> sizes;
        sizes.reserve(lines.size());
        for (const Line& line : lines)
            sizes.push_back(line.fontSize);
        std::ranges::nth_element(sizes, sizes.begin() + std::ssize(sizes) / 2);
        unit_ = sizes[sizes.size() / 2] / unitsInFontSize;
        if (!(unit_ > 0 && std::isfinite(unit_)))
            unit_ = 1;
        // A formula displayed with its limits over and under its operator stands taller than any line of text.
        const auto counts = [&](const Line& line) { return !isDisplayed(boxes, line); };
        const bool allDisplayed = std::ranges::none_of(lines, counts);
        std::size_t counted = 0;
        for (const Line& line : lines) {
            if (allDisplayed || counts(line)) {
                averageHeight_ += line.rect.height();
                ++counted;
            }
        }
        averageHeight_ = inUnits(averageHeight_ / static_cast<double>(counted));
        starts_.reserve(lines.size());
        for (std::size_t line = 0; line < lines.size(); ++line)
            starts_.push_back(startWithinMargin(line));
        raggedStarts_ = linesBeginRagged();
        indentedAtTop_ = linesIndentedAtTop();
        // A page of fewer lines shows too few distances between them to judge which are usual; the gap between the
        // lines of one paragraph is still the narrowest.
        if (lines.size() >= fewestLinesToJudge) {
            // The middle of its letters, without their marks: a note's number set over a line lifts it little.
            const auto level = [&](const Line& line) { return inUnits((line.lettersTop + line.lettersBottom) / 2); };
            distances_.reserve(lines.size() - 1);
            for (std::size_t i = 1; i < lines.size(); ++i) {
                const PdfRect& a = lines[i - 1].rect;
                const PdfRect& b = lines[i].rect;
                distances_.push_back(inUnits(std::hypot(level(lines[i - 1]) - level(lines[i]), a.right - b.right)));
            }
            std::vector<double> sorted = distances_;
            std::ranges::sort(sorted);
            median_ = sorted[sorted.size() / 2];
        }

        // The gap between the letters of a paragraph's lines is the narrower: paragraphs of two lines, parted by space
        // after each, have as many gaps between them as within them. Where most paragraphs are a line long, as a list
        // of sentences is, most gaps are between them; the gaps after lines that go on with their sentence are within
        // a paragraph, and tell the usual one. So is the step from one line's foot to the next.
        usual_ = usualSpacing(boxes, [](std::size_t) { return true; });
        slopedStep_ = usualStepOfLinesSteppedByLetters();
        // Where a line holds letters that reach far past those of most lines above or below their foot, as a
        // formula's big operators with their limits, tall brackets and fractions do, the typesetter sets the lines
        // around it as close to it as it may, and the boxes of a formula's symbols may reach far past their ink: the
        // gaps beside such lines tell nothing of those between plain lines of the text's size, which have their own.
        PlainLetters plain = plainLettersOf(lines);
        stretchedAbove_ = std::move(plain.stretchedAbove);
        stretchedBelow_ = std::move(plain.stretchedBelow);
        plainUsual_ = usualSpacing(boxes, [&](std::size_t line) { return isPlainPair(line); });
        // Where most plain lines are paragraphs of their own, parted by space, most of their gaps are between
        // paragraphs: the gap is no wider than plain lines leave at the usual step between the feet of the text's
        // lines, which lines stretched by formulas only widen.
        const Usual sized =
            usualSpacing(boxes, [&](std::size_t line) { return inTextSize(line - 1) && inTextSize(line); });
        if (plainUsual_.lineGap && sized.lineGap) {
            const double textSize = unit_ * unitsInFontSize;
            plainUsual_.lineGap = std::min(*plainUsual_.lineGap, sized.footStep - plain.height * textSize);
            plainUsual_.bottomStep = std::min(plainUsual_.bottomStep, sized.footStep);
        }
        setOffByEvenSteps_ = linesSetOffByEvenSteps();
    }

    /// Of each line, whether it steps down from the line before by the space that the page sets after its paragraphs,
    /// however small against the font: where a producer places the lines of a page to a tenth of a point and steps
    /// them evenly, as an office suite does, each step between their feet is a whole number of tenths of a point, and
    /// such a space widens each step after a paragraph alike, by less than the wider gap may be in large print. A step
    /// between two plain lines of the text's size sets its line off where the page steps most of its other lines
    /// exactly alike, closer by a twentieth of the font size at least. TeX, which pushes a line down for a deep letter
    /// or a tall mark before it by as much again wherever the same letters meet, places its lines to no tenth of a
    /// point.
    std::vector<bool> linesSetOffByEvenSteps() const {
        std::vector<bool> setOff(lines_.size(), false);
        const auto rounded = [](double step) {
            const double places = step / evenStepPlaces;
            // Within a tenth of a place, as the file writes its numbers to a few digits.
            return std::abs(places - std::round(places)) <= 0.1;
        };
        std::vector<std::pair<double, std::size_t>> steps;
        for (std::size_t i = 1; i < lines_.size(); ++i) {
            const double step = lines_[i].foot - lines_[i - 1].foot;
            if (rounded(step) && lineGap(i) && isPlainPair(i))
                steps.emplace_back(step, i);
        }
        if (steps.size() < fewestLinesToJudge)
            return setOff;
        const double usual = std::ranges::min(steps).first;
        const auto usualCount =
            std::ranges::count_if(steps, [&](const auto& step) { return step.first <= usual + evenStepRounding; });
        if (usualCount < evenStepsToJudge || 2 * usualCount < std::ssize(steps))
            return setOff;
        // A unit is a tenth of the font size: 0.05 cm after a paragraph in 16 pt print is more than half of one.
        for (const auto& [step, line] : steps)
            setOff[line] = step - usual >= unit_ / 2;
        return setOff;
    }

    /// Set off from the line before it by a wider gap than that between the letters of the page's lines. The gap
    /// between their marks tells it: a typesetter pushes a line down for the tall marks of its own or of the line
    /// before, which leaves its letters further apart.
    /// The bottoms of its letters step down further than usual from the line before as well, as space between the
    /// lines moves them: where the letters of one font stand taller than another's on the same step, as a Latin
    /// font's beside a Hebrew one's, only their tops do.
    /// Where the letters of a line read from the right stand at several heights, as Nastaliq's do, their tops and
    /// bottoms step as unevenly as their words, beside it as below it: only the foot that most of its letters share,
    /// stepping down further than usual, tells. A line whose words stand on one baseline stands at one height, though
    /// the boxes of an English phrase's letters in it end higher than its Arabic ones, as their font's do.
    /// A line read from the left whose letters stand at several heights holds formulas, whose indices step as they
    /// stand, not as its paragraphs do.
    /// `underDisplay`: the line stands under a formula displayed centred, which it need not overlap.
    bool hasWiderGap(std::size_t line, bool underDisplay = false) const {
        const auto gap = line == 0 ? std::nullopt : underDisplay ? gapUnder(line) : lineGap(line);
        const double wider = widerLineGap * averageHeight_;
        if (!gap || !usual_.lineGap || inkStaysClose(line))
            return false;
        if (line < setOffByEvenSteps_.size() && setOffByEvenSteps_[line])
            return true;
        const Line& previous = lines_[line - 1];
        if (slopedStep_ && sloped(previous) && sloped(lines_[line]))
            return lines_[line].foot - previous.foot - *slopedStep_ > wider;
        const auto uneven = [](const Line& at) {
            return at.rightToLeft && !at.oneBaseline && at.lettersBottom - at.foot > unevenFeet * at.fontSize;
        };
        if (uneven(previous) || uneven(lines_[line]))
            return lines_[line].foot - previous.foot - usual_.footStep > wider / 2;
        // Between two lines on one baseline each whose fonts box their letters to different heights, as a Latin font's
        // and Naskh's do, the gap is wider by as much as one box is taller than the other: their lines step alike.
        const double taller = std::abs(lines_[line].shown.height() - previous.shown.height());
        if (previous.oneBaseline && lines_[line].oneBaseline && *gap - taller - *usual_.lineGap <= wider)
            return false;
        // Between plain letters the gaps of plain lines tell, as they do under a line of text over a formula whose
        // symbols reach down past their foot; beside a stretched edge, whose symbols' boxes may reach far past their
        // ink, those of all lines.
        const Usual& usual = plainUsual_.lineGap && facesPlainly(line) ? plainUsual_ : usual_;
        return *gap - *usual.lineGap > wider &&
               lines_[line].lettersBottom - previous.lettersBottom - usual.bottomStep > wider / 2;
    }

    /// Whether the page's lines begin ragged and end flush, as a paragraph that reads from the right set flush left.
    bool startsRagged() const { return raggedStarts_; }

    /// Set off by a wider gap, or indented from the lines before and after it, as a paragraph's first line is. On a
    /// page of too few lines to judge their distances, that indent sets a line off only after a line that ends short,
    /// as a paragraph's last line does, and a short line before the last line of the page only where it begins no
    /// further in than the line above it: the lines of a centred title stand in from each other, and may end short of
    /// each other.
    bool isSetOff(std::size_t line) const {
        if (line == 0 || !lineGap(line))
            return false;
        if (hasWiderGap(line))
            return true;
        const bool judged = lines_.size() >= fewestLinesToJudge;
        const auto margin = [&](std::size_t at) { return starts_[at]; };
        const auto sameMarginAs = [&](std::size_t a, std::size_t b) { return sameStart(a, b); };
        const auto endsShortOf = [&](std::size_t shorter, std::size_t longer) {
            return lines_[shorter].rect.right < lines_[longer].rect.right - sameMargin(lines_[shorter], lines_[longer]);
        };
        const double indent = margin(line) - margin(line - 1);
        // A line set in another size under it, as a note at the column's foot, is none of its column's.
        const bool last = line + 1 == lines_.size() || !lineGap(line + 1) ||
                          std::max(lines_[line].fontSize, lines_[line + 1].fontSize) >
                              headingSize * std::min(lines_[line].fontSize, lines_[line + 1].fontSize);
        const bool backAfter = !last && sameMarginAs(line + 1, line - 1) &&
                               (judged || endsShortOf(line - 1, line) || endsShortOf(line - 1, line + 1));
        // The last line of its column has none after it: it begins a paragraph where the line before ends one short,
        // or where it reaches as far as the line before, which stands at the margin of the line above it. On a page of
        // a few lines, a line after a short one begins a paragraph whatever follows it, as a paragraph of one line
        // does before the indented first line of the next.
        const bool afterShortLine =
            (last || !judged) && line >= 2 && lineGap(line - 1) && endsShortOf(line - 1, line - 2) &&
            (judged || margin(line - 1) <= margin(line - 2) + sameMargin(lines_[line - 1], lines_[line - 2]));
        const bool fullUnderMargin = last && line >= 2 && lineGap(line - 1) &&
                                     std::abs(lines_[line].rect.right - lines_[line - 1].rect.right) <=
                                         sameMargin(lines_[line], lines_[line - 1]) &&
                                     sameMarginAs(line - 1, line - 2);
        if (raggedStarts_)
            return false;
        return (indent > sameMargin(lines_[line], lines_[line - 1]) && indent <= widestIndent * averageHeight_ &&
                (backAfter || afterShortLine || fullUnderMargin)) ||
               beginsIndentedPair(line) || (line >= 1 && beginsIndentedPair(line - 1)) || beginsIndentedAtTop(line);
    }

    /// Whether the line and the one under it are indented alike from the lines above and below the two, as two first
    /// lines are: a paragraph of one line that ends a sentence, however nearly it fills its line, or a title that
    /// leaves room for the next line's first word, over the first line of the next. The second reaches as far as the
    /// two lines above them and the one below, or ragged, leaves no room before that end for the next line's first
    /// word, as a first line does and the lines of a block set in from both margins, or under a head, do not; and the
    /// two are the only ones so indented, as the line before them shows, but for the first line of a paragraph of two:
    /// not the lines under a first line that hangs before them.
    bool beginsIndentedPair(std::size_t line) const {
        // A short last line above them may stand beside the first, wholly past its indent.
        if (line < 2 || line + 2 >= lines_.size() || !lineGap(line - 1) || !lineGap(line + 1) || !lineGap(line + 2))
            return false;
        const double gapAbove = lines_[line].shown.top - lines_[line - 1].shown.bottom;
        if (gapAbove < -averageHeight_ / 2 || gapAbove > furthestLine * averageHeight_)
            return false;
        const std::size_t before = line - 1;
        const std::size_t after = line + 2;
        const auto indentedFrom = [&](std::size_t at) {
            return starts_[line] - starts_[at] > sameMargin(lines_[line], lines_[at]);
        };
        const double reach =
            std::max({lines_[before - 1].rect.right, lines_[before].rect.right, lines_[after].rect.right});
        // A first line of two, indented alike over a last line that ends its sentence short, stands there too.
        const bool endsParagraphAbove =
            mayEndParagraph(boxes_[lines_[before].endBox - 1]) &&
            lines_[before].rect.right < lines_[before - 1].rect.right - sameMargin(lines_[before], lines_[before - 1]);
        return indentedFrom(before) && indentedFrom(after) && sameStart(line, line + 1) &&
               (!sameStart(before - 1, line) || endsParagraphAbove) &&
               (lines_[line + 1].rect.right >= reach - sameMargin(lines_[line + 1], lines_[after]) ||
                !leavesRoomBefore(line + 1, reach)) &&
               endsOwnLine(line, reach);
    }

    /// Whether the line is one of a few at the top of its column that begin alike, indented from the margin where the
    /// two lines under them begin, each but the last ending a sentence or a title short of the next one's first word,
    /// the last leaving no room for that of the line under it before the end of the two under the few: paragraphs of
    /// a line each over the first line of a longer one, every first line indented. Each of them but the first begins
    /// a paragraph. The last line of a block set in from both margins ends short of the text under it, and the lines
    /// under a first line that hangs before them run on within their sentences.
    bool beginsIndentedAtTop(std::size_t line) const { return indentedAtTop_[line]; }

    /// Whether the line holds letters that reach much further above or below their foot than those of most lines, as a
    /// formula's tall symbols do.
    bool stretched(std::size_t line) const { return stretchedAbove_[line] || stretchedBelow_[line]; }

    /// Whether the foot of the line steps down from that of the line before it further than the usual step between
    /// the feet of the page's lines, by more than the wider gap before a paragraph: as a typesetter sets space above a
    /// theorem, a proof or an example, where the boxes of a formula's symbols, reaching far past their ink, leave
    /// their gaps telling nothing.
    bool stepsDownFurther(std::size_t line) const {
        if (line == 0 || !lineGap(line) || !usual_.lineGap || inkStaysClose(line))
            return false;
        return lines_[line].foot - lines_[line - 1].foot - usual_.footStep > widerLineGap * averageHeight_;
    }

    /// Whether the foot of the line steps down from that of the line before it as far as those of two lines step where
    /// the page parts their paragraphs by space and their plain letters face each other: where the boxes of a
    /// formula's symbols reach from the ascent of their font to its descent, far past their ink, the gap between the
    /// two lines tells nothing, and the step between the feet of their letters still shows the space set between
    /// them. A typesetter that pushes a line down for a formula's tall symbols, within a paragraph, steps it down less
    /// far than that space and the usual step together. The feet of a line's longest box may stand a little off those
    /// of its letters of text, and a document may set the paragraphs within a list's items a little closer than its
    /// own: the step is taken within a unit.
    bool stepsDownAsParagraphs(std::size_t line) const { return stepsDownAsParagraphs(line, unit_); }

    /// The same, but as far as the page's paragraphs step to within a quarter of a unit: space set by hand between
    /// two lines of a paragraph, as after a line broken by hand, is mostly a little less than that between
    /// paragraphs.
    bool stepsDownFullyAsParagraphs(std::size_t line) const { return stepsDownAsParagraphs(line, unit_ / 4); }

    /// Whether the line stands below the one before it, further than a line of a paragraph stands from the next.
    bool isBeyondReach(std::size_t line) const {
        return line > 0 && lines_[line].shown.top - lines_[line - 1].shown.bottom > furthestLine * averageHeight_;
    }

    bool isFarFromPrevious(std::size_t line) const {
        return line > 0 && !distances_.empty() && distances_[line - 1] > median_ * paragraphDistance &&
               !inkStaysClose(line);
    }

    /// Far from the line before it, indented or set off from it, and not merely one of a widely spaced series. A line
    /// before it that begins with a letter that joins the next may begin further out than it seems: the line does not
    /// stand out from it by beginning further out.
    bool beginsParagraph(std::size_t line) const {
        if (!isFarFromPrevious(line) || line == distances_.size())
            return false;
        const PdfRect& previous = lines_[line - 1].rect;
        const PdfRect& rect = lines_[line].rect;
        // A line that stands beside the one before it, sharing its height, goes on in the same row, as the rows of a
        // displayed matrix go on after its name, which stands level with its middle.
        if (rect.left >= previous.right - unit_ && level(lines_[line - 1].shown, lines_[line].shown, besideShare))
            return false;
        const bool outFromUncertain = rect.left < previous.left && beginsJoined(boxes_[lines_[line - 1].firstBox]);
        const bool aligned = (outFromUncertain || inUnits(std::abs(rect.left - previous.left)) <=
                                                      sameMargin(lines_[line], lines_[line - 1])) &&
                             inUnits(std::abs(rect.top - previous.bottom)) <= averageHeight_;
        const bool even = std::abs(distances_[line - 1] - distances_[line]) < distances_[line] * evenSpacingTolerance;
        return !aligned && !even;
    }

private:
    /// Whether the line and the one before it, where the file tells their ink, stand apart only as far as their
    /// tallest glyphs push them: the gap between them, less as far as the ink of the glyphs that face each other across
    /// it reaches past their boxes, is no wider than that of the page's lines mostly is. A typesetter pushes a line
    /// down for glyphs that reach past the font's ascent or descent, as a formula's or letters' with marks stacked
    /// over them do, and sets no space between the two: a reader sees the gap between their ink. Where every line's
    /// glyphs reach past their boxes, as Nastaliq's do, space set between two lines widens that gap still. Ink that
    /// reaches past the boxes by less than a wider gap, as an accent's may, could not have pushed them so far.
    bool inkStaysClose(std::size_t line) const {
        const double wider = widerLineGap * averageHeight_;
        if (line == 0 || inkReach(line) <= wider)
            return false;
        // Found once for the page, where a line's ink first reaches so far.
        if (!usualInkGap_)
            usualInkGap_ = usualInkGap();
        const std::optional<double>& usual = *usualInkGap_;
        const std::optional<double> gap = inkGap(line);
        return usual && gap && *gap - *usual <= wider;
    }

    /// How far the ink of the glyphs that face each other across the gap before the line reaches past their boxes into
    /// it, where the file tells it of both lines.
    double inkReach(std::size_t line) const {
        const Line& previous = lines_[line - 1];
        if (!lines_[line].inked || !previous.inked)
            return 0;
        return std::max(0.0, previous.inkBottom - previous.shown.bottom) +
               std::max(0.0, lines_[line].shown.top - lines_[line].inkTop);
    }

    /// The gap before the line, less that reach.
    std::optional<double> inkGap(std::size_t line) const {
        const std::optional<double> gap = lineGap(line);
        return gap ? std::optional(*gap - inkReach(line)) : std::nullopt;
    }

    bool stepsDownAsParagraphs(std::size_t line, double tolerance) const {
        if (line == 0 || !lineGap(line))
            return false;
        const std::optional<double> step = paragraphStep();
        return step && lines_[line].foot - lines_[line - 1].foot >= *step - tolerance;
    }

    /// The step between the feet of two lines whose plain letters face each other across a wider gap and whose feet
    /// step further than usual, the narrowest of them: the space that the page sets between its paragraphs, which no
    /// formula's symbols widen.
    std::optional<double> paragraphStep() const {
        if (!paragraphStep_) {
            std::optional<double> narrowest;
            for (std::size_t line = 1; line < lines_.size(); ++line) {
                // Feet that step no further than usual set no space between their lines, however much wider the gap
                // between their boxes: a font of symbols may box its glyphs far below their foot, where an optimiser
                // writes its descent as deep as its box, and a line of plain text beside it boxes its own at the
                // font's descent.
                const double step = lines_[line].foot - lines_[line - 1].foot;
                if (lineGap(line) && facesPlainly(line) && hasWiderGap(line) &&
                    step - usual_.footStep > widerLineGap * averageHeight_ / 2) {
                    narrowest = narrowest ? std::min(*narrowest, step) : step;
                }
            }
            paragraphStep_ = narrowest;
        }
        return *paragraphStep_;
    }

    /// The usual such gap: the narrower of those of all lines and of those within sentences, as `usualSpacing` finds
    /// the usual gap between boxes; none where no glyph reaches past its box.
    std::optional<double> usualInkGap() const {
        std::vector<double> gaps;
        std::vector<double> withinSentences;
        gaps.reserve(lines_.size());
        withinSentences.reserve(lines_.size());
        bool reaches = false;
        for (std::size_t line = 1; line < lines_.size(); ++line) {
            const std::optional<double> gap = inkGap(line);
            if (!gap)
                continue;
            reaches = reaches || inkReach(line) > 0;
            gaps.push_back(*gap);
            if (!mayEndParagraph(boxes_[lines_[line - 1].endBox - 1]))
                withinSentences.push_back(*gap);
        }
        if (!reaches)
            return std::nullopt;
        const auto lowestQuarter = [](std::vector<double>& values) {
            std::ranges::nth_element(values, values.begin() + std::ssize(values) / 4);
            return values[values.size() / 4];
        };
        const double usual = lowestQuarter(gaps);
        return withinSentences.empty() ? usual : std::min(usual, lowestQuarter(withinSentences));
    }

    /// Whether the line, over one indented alike, ends a paragraph of its own: it ends a sentence, or it leaves room
    /// before `reach`, where the line under it ends, for that line's first word with a space, as a title does.
    bool endsOwnLine(std::size_t line, double reach) const {
        return mayEndParagraph(boxes_[lines_[line].endBox - 1]) || leavesRoomBefore(line, reach);
    }

    /// Whether the line leaves room before `reach` for the first word of the line under it with a space.
    bool leavesRoomBefore(std::size_t line, double reach) const {
        const Line& next = lines_[line + 1];
        if (boxes_[lines_[line].endBox - 1].end != PdfBox::End::Plain || next.words.empty())
            return false;
        const Line::Cell& word = next.words.front();
        return reach - lines_[line].rect.right >= word.right - word.left + narrowestWordSpace * next.fontSize;
    }

    /// Whether the line reads from the right with its words on slopes of their own, as Nastaliq's do.
    static bool sloped(const Line& line) { return line.rightToLeft && !line.oneBaseline; }

    /// Where a typesetter sets each line of sloped words as far below the line above as their letters reach, at no
    /// pitch of its own, as TeX sets lines whose letters stand taller than the skip between its baselines, the feet of
    /// two lines within a paragraph step as far apart as their letters push them, and the gap between their letters is
    /// as wide as the words' slopes leave it: the ends of their letters may reach past each other's, unlike any of the
    /// lines around, so that the narrowest gaps tell nothing of the usual one. Such a page shows it by the feet of two
    /// lines within a sentence stepping apart further or less far than those of another two by more than half a wider
    /// gap, where a pitch steps them alike. There the middle of the steps between such lines within sentences is the
    /// usual one, and only a step further than that by a wider gap sets a line off, as space set between paragraphs
    /// does. None where the page steps its lines alike.
    std::optional<double> usualStepOfLinesSteppedByLetters() const {
        std::vector<double> steps;
        steps.reserve(lines_.size());
        for (std::size_t line = 1; line < lines_.size(); ++line) {
            const Line& previous = lines_[line - 1];
            const Line& shown = lines_[line];
            if (lineGap(line) && sloped(previous) && sloped(shown) && !mayEndParagraph(boxes_[previous.endBox - 1]))
                steps.push_back(shown.foot - previous.foot);
        }
        if (steps.size() < 2 || std::ranges::max(steps) - std::ranges::min(steps) <= widerLineGap * averageHeight_ / 2)
            return std::nullopt;
        std::ranges::nth_element(steps, steps.begin() + std::ssize(steps) / 2);
        return steps[steps.size() / 2];
    }

    /// The usual gap between the letters of two lines that follow each other, and the steps between their bottoms and
    /// between their feet: none where no line follows another.
    struct Usual {
        std::optional<double> lineGap;
        double bottomStep = 0;
        double footStep = 0;
    };

    /// Of the lines that `counts`, each with the line before it.
    template <class Counts>
    Usual usualSpacing(std::span<const PdfBox> boxes, const Counts& counts) const {
        std::vector<double> lineGaps;
        std::vector<double> bottomSteps;
        std::vector<double> footSteps;
        std::vector<double> gapsWithinSentences;
        std::vector<double> stepsWithinSentences;
        std::vector<double> footStepsWithinSentences;
        for (std::vector<double>* values : {&lineGaps, &bottomSteps, &footSteps, &gapsWithinSentences,
                                            &stepsWithinSentences, &footStepsWithinSentences})
            values->reserve(lines_.size());
        for (std::size_t i = 1; i < lines_.size(); ++i) {
            if (!lineGap(i) || !counts(i))
                continue;
            lineGaps.push_back(lines_[i].lettersTop - lines_[i - 1].lettersBottom);
            bottomSteps.push_back(lines_[i].lettersBottom - lines_[i - 1].lettersBottom);
            footSteps.push_back(lines_[i].foot - lines_[i - 1].foot);
            if (!mayEndParagraph(boxes[lines_[i - 1].endBox - 1])) {
                gapsWithinSentences.push_back(lineGaps.back());
                stepsWithinSentences.push_back(bottomSteps.back());
                footStepsWithinSentences.push_back(footSteps.back());
            }
        }
        const auto lowestQuarter = [](std::vector<double>& values) {
            std::ranges::nth_element(values, values.begin() + std::ssize(values) / 4);
            return values[values.size() / 4];
        };
        if (lineGaps.empty())
            return {};
        Usual usual{lowestQuarter(lineGaps), lowestQuarter(bottomSteps), lowestQuarter(footSteps)};
        if (!gapsWithinSentences.empty()) {
            usual.lineGap = std::min(*usual.lineGap, lowestQuarter(gapsWithinSentences));
            usual.bottomStep = std::min(usual.bottomStep, lowestQuarter(stepsWithinSentences));
            usual.footStep = std::min(usual.footStep, lowestQuarter(footStepsWithinSentences));
        }
        return usual;
    }

    /// Whether neither the line nor the one before it is stretched, and both are set in the page's text size, as two
    /// lines of a paragraph of plain text are; the limits of a big operator are set smaller.
    bool isPlainPair(std::size_t line) const {
        return !stretched(line - 1) && !stretched(line) && inTextSize(line - 1) && inTextSize(line);
    }

    /// Whether the letters that face each other across the gap before the line are plain, as those of a line of text
    /// are over a line whose formula's symbols reach down far past their foot, and both lines are set in the page's
    /// text size.
    bool facesPlainly(std::size_t line) const {
        return !stretchedBelow_[line - 1] && !stretchedAbove_[line] && inTextSize(line - 1) && inTextSize(line);
    }

    bool inTextSize(std::size_t line) const {
        const double textSize = unit_ * unitsInFontSize;
        return std::max(lines_[line].fontSize, textSize) <= headingSize * std::min(lines_[line].fontSize, textSize);
    }

    /// Where the line begins, but for a line that the typesetter could not fit in its column, which stands out past
    /// the margin at its start, as a line read from the right may: at the margin, the outermost place where nearly as
    /// many of the few lines around it in its column begin as at any other, two at least. Justified lines begin at
    /// their margin but for the rounding of the file's numbers, as indented first lines begin at theirs; such a line
    /// begins where none of them does, past it by a part of a word, or, read from the right, by a whole indent or more
    /// where it ends where the line before it ends. A line at the margin under it is not indented.
    double startWithinMargin(std::size_t line) const {
        const Line& shown = lines_[line];
        const double exact = justifiedEnd * shown.fontSize;
        std::size_t first = line;
        while (first > 0 && first + linesToMeasure > line && lineGap(first))
            --first;
        // As many lines above it as below it, itself left out.
        std::array<double, 2 * linesToMeasure> around{};
        std::size_t count = 0;
        for (std::size_t at = first; at < lines_.size() && at <= line + linesToMeasure; ++at) {
            if (at > line && !lineGap(at))
                break;
            if (at != line)
                around[count++] = lines_[at].rect.left;
        }
        const auto starts = std::span(around).first(count);
        std::ranges::sort(starts);
        // A line that begins no further out than any of them stands out past none.
        if (count == 0 || shown.rect.left >= starts.back())
            return shown.rect.left;
        // Lines that the typesetter could not fit may stand out alike now and then, where more lines begin at the
        // margin: the margin is the outermost place that nearly as many lines share as any other, two at least.
        // The starts are sorted: those within reach of each lie between two bounds that only move on.
        std::array<std::size_t, 2 * linesToMeasure> sharing{};
        std::size_t sharedMost = 0;
        for (std::size_t at = 0, low = 0, high = 0; at < count; ++at) {
            while (starts[low] < starts[at] - exact)
                ++low;
            while (high < count && starts[high] <= starts[at] + exact)
                ++high;
            sharing[at] = high - low;
            sharedMost = std::max(sharedMost, sharing[at]);
        }
        double margin = shown.rect.left;
        for (std::size_t at = 0; at < count; ++at) {
            if (sharing[at] >= 2 && 3 * sharing[at] >= 2 * sharedMost) {
                margin = starts[at];
                break;
            }
        }
        const double past = margin - shown.rect.left;
        // A line that stands out further may be a first line that hangs before the lines of its paragraph, which
        // stands under the short last line of the one before. TeX lets a line read from the left stand out at its end
        // alone.
        const bool goesOn =
            shown.rightToLeft && line > 0 && std::abs(lines_[line - 1].rect.right - shown.rect.right) <= exact;
        const double reach = goesOn ? INFINITY : overfullReach * shown.fontSize;
        return past > 0 && past <= reach ? margin : shown.rect.left;
    }

    /// Whether the page sets its lines flush with the side where they end and ragged at their starts, as a paragraph
    /// that reads from the right set flush left: its lines, one under the other, end within a letter of each other,
    /// the letters at their ends reaching past their boxes unevenly, but most begin apart. There a line that begins
    /// further in than the lines around it is not indented. Where they begin is where their letters do, not the margin
    /// that a line standing out past it is taken back to: a line read from the right that ends where the line before it
    /// ends is taken back however far it stands out, which would have every line of such a page begin alike where its
    /// lines nearly fill them.
    bool linesBeginRagged() const {
        std::size_t pairs = 0;
        std::size_t endingAlike = 0;
        std::size_t beginningApart = 0;
        for (std::size_t line = 1; line < lines_.size(); ++line) {
            if (!lineGap(line))
                continue;
            ++pairs;
            const Line& above = lines_[line - 1];
            const Line& shown = lines_[line];
            endingAlike +=
                std::abs(above.rect.right - shown.rect.right) <= std::max(above.fontSize, shown.fontSize) ? 1 : 0;
            beginningApart += std::abs(above.rect.left - shown.rect.left) <= sameMargin(above, shown) ? 0 : 1;
        }
        return pairs + 1 >= fewestLinesToJudge && endingAlike == pairs && 2 * beginningApart > pairs;
    }

    /// For each line, whether it begins a paragraph as one of the few lines indented alike atop its column, found from
    /// each column's top once for the page.
    std::vector<bool> linesIndentedAtTop() const {
        std::vector<bool> indented(lines_.size(), false);
        for (std::size_t top = 0; top + 1 < lines_.size(); ++top) {
            if (top > 0 && lineGap(top))
                continue;
            std::size_t end = top + 1;
            while (end < lines_.size() && lineGap(end) && sameStart(end, top) && end - top < linesToMeasure)
                ++end;
            if (end == top + 1 || end + 1 >= lines_.size() || !lineGap(end) || !lineGap(end + 1) ||
                !sameStart(end, end + 1))
                continue;
            const double indent = starts_[top] - starts_[end];
            if (indent <= sameMargin(lines_[top], lines_[end]) || indent > widestIndent * averageHeight_)
                continue;
            const double reach = std::max(lines_[end].rect.right, lines_[end + 1].rect.right);
            bool endsOwn = !leavesRoomBefore(end - 1, reach);
            for (std::size_t at = top; endsOwn && at + 1 < end; ++at)
                endsOwn = endsOwnLine(at, reach);
            if (endsOwn)
                std::fill(indented.begin() + static_cast<std::ptrdiff_t>(top + 1),
                          indented.begin() + static_cast<std::ptrdiff_t>(end), true);
        }
        return indented;
    }

    /// Whether the two lines begin at one margin of their column.
    bool sameStart(std::size_t a, std::size_t b) const {
        return std::abs(starts_[a] - starts_[b]) <= sameMargin(lines_[a], lines_[b]);
    }

    /// Rounded down to whole units.
    double inUnits(double length) const { return std::trunc(length / unit_) * unit_; }

    /// The gap before the line, where it stands under the line before it in its column, though the two do not
    /// overlap, as a short line under a formula displayed centred does not.
    std::optional<double> gapUnder(std::size_t line) const {
        const double gap = lines_[line].shown.top - lines_.at(line - 1).shown.bottom;
        if (gap < -averageHeight_ / 2 || gap > furthestLine * averageHeight_)
            return std::nullopt;
        return gap;
    }

    /// From the bottom of the line before to its top, where it is the next line of the same column.
    std::optional<double> lineGap(std::size_t line) const {
        // A line before the first is none: asking for it is a fault, told at once.
        const PdfRect& previous = lines_.at(line - 1).shown;
        const PdfRect& rect = lines_[line].shown;
        const double gap = rect.top - previous.bottom;
        const bool overlapping = rect.left < previous.right && previous.left < rect.right;
        if (!overlapping || gap < -averageHeight_ / 2 || gap > furthestLine * averageHeight_)
            return std::nullopt;
        return gap;
    }

    std::span<const PdfBox> boxes_;
    const std::vector<Line>& lines_;
    /// From each line to the next.
    std::vector<double> distances_;
    /// Of each line, within its column's margin.
    std::vector<double> starts_;
    bool raggedStarts_ = false;
    std::vector<bool> indentedAtTop_;
    /// Between the feet of two lines within a sentence, where the page steps its lines of sloped words by their
    /// letters.
    std::optional<double> slopedStep_;
    double unit_ = 1;
    double averageHeight_ = 0;
    double median_ = 0;
    mutable std::optional<std::optional<double>> usualInkGap_;
    /// Between the feet of two paragraphs' lines whose plain letters face each other, where the page shows any: found
    /// where a line first asks for it.
    mutable std::optional<std::optional<double>> paragraphStep_;
    /// Of all its lines, and of plain lines alone.
    Usual usual_;
    Usual plainUsual_;
    std::vector<bool> stretchedAbove_;
    std::vector<bool> stretchedBelow_;
    /// Of each line, as `linesSetOffByEvenSteps` finds it.
    std::vector<bool> setOffByEvenSteps_;
};

std::string_view firstWordOf(const PdfBox& box) {
    return std::string_view(box.text).substr(0, box.text.find(' '));
}

bool endsSentence(const PdfBox& box) {
    return !box.text.empty() && std::string_view(".:;!?").find(box.text.back()) != std::string_view::npos &&
           !BoxAnswers::endsInOpenBracket(box);
}

/// Whether two cells begin or end in one column, in lines of that size.
bool inColumn(const Line::Cell& a, const Line::Cell& b, double size) {
    const double tolerance = sameColumnTolerance * size;
    return std::abs(a.left - b.left) <= tolerance || std::abs(a.right - b.right) <= tolerance;
}

/// A line whose cells stand closer than those of the row beside it, as a table's head may: it begins in the row's
/// first column, reaches no further than the row, and a word that stands apart begins in its second column.
bool fitsRow(const Line& line, const Line& row) {
    const double size = std::max(line.fontSize, row.fontSize);
    if (line.words.size() < 2 || !inColumn(line.words.front(), row.cells.front(), size) ||
        line.rect.right > row.rect.right + sameColumnTolerance * size)
        return false;
    for (std::size_t word = 1; word < line.words.size(); ++word) {
        const bool apart = gapBetween(line.words[word - 1], line.words[word]) >= cellGap * size / 2;
        if (apart && std::abs(line.words[word].left - row.cells[1].left) <= sameColumnTolerance * size)
            return true;
    }
    return false;
}

/// Whether the line holds what a formula's tall delimiters enclose: the rows of a matrix or of cases, whose cells stand
/// in columns as a table's do, read on in their formula.
bool holdsDelimitedRows(std::span<const PdfBox> boxes, const Line& line) {
    return std::ranges::any_of(boxes.subspan(line.firstBox, line.endBox - line.firstBox), &PdfBox::withinDelimiters);
}

/// A table's rows: lines of several cells, one below the other, whose second cells stand in one column. Those of
/// `rowless` are none.
bool isRow(const std::vector<Line>& lines, const std::vector<bool>& rowless, std::size_t line) {
    const auto inOneColumn = [&](std::size_t a, std::size_t b) {
        const Line& first = lines[a];
        const Line& second = lines[b];
        if (rowless[a] || rowless[b] || (first.cells.size() < 2 && second.cells.size() < 2))
            return false;
        if (first.cells.size() < 2)
            return fitsRow(first, second);
        if (second.cells.size() < 2)
            return fitsRow(second, first);
        return inColumn(first.cells[1], second.cells[1], std::max(first.fontSize, second.fontSize));
    };
    return (line > 0 && inOneColumn(line - 1, line)) || (line + 1 < lines.size() && inOneColumn(line, line + 1));
}

/// Whether the second line stands right below the first in its column, from the same margin to the same margin, but
/// where `endsShort` for the end of the second, as a paragraph's last line.
bool alignedBelow(const Line& above, const Line& below, bool endsShort = false) {
    const double tolerance = sameMargin(above, below);
    const double gap = below.rect.top - above.rect.bottom;
    const double shortBy = above.rect.right - below.rect.right;
    return std::abs(above.rect.left - below.rect.left) <= tolerance && shortBy >= -tolerance &&
           (endsShort || shortBy <= tolerance) && gap > -above.rect.height() / 2 &&
           gap < furthestLine * above.rect.height();
}

/// Whether the gaps between the line's words differ little, as justification stretches them, but for those after a
/// sentence's end, which the typesetter widens more.
bool hasEvenGaps(const Line& line) {
    double narrowest = INFINITY;
    double widest = 0;
    for (std::size_t word = 1; word < line.words.size(); ++word) {
        if (line.words[word - 1].widened)
            continue;
        const double gap = line.words[word].left - line.words[word - 1].right;
        narrowest = std::min(narrowest, gap);
        widest = std::max(widest, gap);
    }
    return widest <= evenGaps * narrowest;
}

/// Whether justification spreads the line's words evenly and so far apart that each is a cell of its own.
bool isSpreadEvenly(const Line& line) {
    return line.words.size() >= 3 && line.cells.size() == line.words.size() && hasEvenGaps(line);
}

/// Whether justification stretches every gap of the line alike, so far that some of them part cells and the rest
/// nearly do, as it does on a line of a few long words: the cells of a table's row stand much further apart than the
/// words within a cell, which keep the font's space. Such a line is no row, whatever stands beside it, as its cells
/// that end at the margin seem to stand in one column with those of the line beside it.
bool isStretchedEvenly(const Line& line) {
    return line.words.size() >= 3 && line.cells.size() >= 2 && line.cells.size() < line.words.size() &&
           hasEvenGaps(line);
}

/// Whether the line's words stand apart as cells only after the ends of its sentences, where a typesetter stretches the
/// space of a loosely justified line the most: its other gaps are a paragraph's.
bool isPartedAtSentencesAlone(const Line& line) {
    if (line.cells.size() < 2)
        return false;
    for (std::size_t word = 1; word < line.words.size(); ++word) {
        const bool apart = gapBetween(line.words[word - 1], line.words[word]) >= cellGap * line.fontSize;
        if (apart && !line.words[word - 1].widened)
            return false;
    }
    return true;
}

bool endsFull(const std::vector<Line>& lines, std::size_t line);

/// The loosely justified lines of paragraphs, whose wide gaps are no table's: spread evenly or parted at the ends of
/// sentences alone, and from margin to margin with the line above or below, which is a plain line of the paragraph or
/// loose itself. A line of two words, whose one gap tells nothing of evenness, is loose only where it goes on with the
/// sentence of the line before in lower case, or in a script without capitals, or goes on with it to the line below
/// from a second word in lower case on a line as wide as the widest, as a table's row seldom does, or stands within a
/// sentence and leaves no room for the next line's first word; the paragraph's last line under it, which goes on with
/// its sentence so, may end short.
std::vector<bool> looseLines(std::span<const PdfBox> boxes, const std::vector<Line>& lines) {
    const auto runsOn = [&](std::size_t line) {
        return line + 1 < lines.size() && !mayEndParagraph(boxes[lines[line].endBox - 1]) &&
               beginsWithoutCapital(boxes[lines[line + 1].firstBox]);
    };
    // German sets its nouns in capitals, so that a line may begin with one within a sentence: stretched as wide as
    // the widest line, its second word, in lower case, goes on with the sentence into the line below, as a row's
    // last cell seldom does.
    double widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, line.rect.width());
    const auto runsThrough = [&](std::size_t line) {
        const PdfBox& last = boxes[lines[line].endBox - 1];
        const std::string_view lastWord = std::string_view(last.text).substr(last.text.rfind(' ') + 1);
        return line > 0 && line + 1 < lines.size() && !mayEndParagraph(boxes[lines[line - 1].endBox - 1]) &&
               lines[line].rect.width() >= widest - sameMargin(lines[line], lines[line]) &&
               beginsWithoutCapital(lastWord) && !mayEndParagraph(last);
    };
    // A producer stretches a line from margin to margin where the next line's first word, as its letters stand, would
    // not have fitted in its gaps with a space before each of its words and one more for it, however narrow a font
    // may set them; a table's row leaves room for far more than the next row's first cell. Such a line of two words
    // within a sentence, which runs into it from the line above or on from it into the line below, is a paragraph's,
    // whatever its capitals.
    const auto leavesNoRoomForNextWord = [&](std::size_t line) {
        const Line& stretched = lines[line];
        if (line + 1 >= lines.size() || lines[line + 1].words.empty())
            return false;
        const Line::Cell& next = lines[line + 1].words.front();
        const double spaces = static_cast<double>(stretched.words.size()) * narrowestWordSpace * stretched.fontSize;
        double gaps = 0;
        for (std::size_t word = 1; word < stretched.words.size(); ++word)
            gaps += gapBetween(stretched.words[word - 1], stretched.words[word]);
        return next.right - next.left - next.spread + spaces > gaps && endsFull(lines, line);
    };
    const auto withinSentence = [&](std::size_t line) {
        return !mayEndParagraph(boxes[lines[line].endBox - 1]) ||
               (line > 0 && !mayEndParagraph(boxes[lines[line - 1].endBox - 1]));
    };
    std::vector<bool> loose(lines.size(), false);
    std::vector<bool> spread;
    std::vector<bool> twoWords;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const Line& line = lines[at];
        twoWords.push_back(
            line.words.size() == 2 && line.cells.size() == 2 &&
            ((at > 0 && (runsOn(at - 1) || runsThrough(at))) || (leavesNoRoomForNextWord(at) && withinSentence(at))));
        spread.push_back(twoWords.back() || isSpreadEvenly(line) || isPartedAtSentencesAlone(line));
    }
    const auto plainOrLoose = [&](std::size_t line) { return lines[line].cells.size() < 2 || loose[line]; };
    // A paragraph's lines of a few long phrases, as Burmese and Khmer set them, are each spread evenly from margin to
    // margin, with no plain line among them to begin a run of loose ones: the last of them, which leaves no room for
    // the first word of the paragraph's short last line under it, begins it from there.
    const auto endsAbove = [&](std::size_t line) {
        const bool runsIntoLast =
            twoWords[line] ? runsOn(line) : isSpreadEvenly(lines[line]) && leavesNoRoomForNextWord(line);
        return runsIntoLast && alignedBelow(lines[line], lines[line + 1], true);
    };
    for (std::size_t at = 0; at < lines.size(); ++at)
        loose[at] = isStretchedEvenly(lines[at]);
    for (const bool forward : {true, false}) {
        for (std::size_t step = 1; step < lines.size(); ++step) {
            const std::size_t at = forward ? step : lines.size() - 1 - step;
            const std::size_t beside = forward ? at - 1 : at + 1;
            const Line& above = lines[std::min(at, beside)];
            const Line& below = lines[std::max(at, beside)];
            if (spread[at] && plainOrLoose(beside) && (alignedBelow(above, below) || (!forward && endsAbove(at))))
                loose[at] = true;
        }
    }
    return loose;
}

/// Whether the line reaches as far as the few lines above it in its column: the longest of them, but for one that
/// stands out past the other two, as a line that the typesetter could not fit in its column does.
bool endsFull(const std::vector<Line>& lines, std::size_t line) {
    constexpr std::size_t linesToMeasure = 3;
    const Line& last = lines[line];
    const PdfRect& previous = last.rect;
    std::array<double, linesToMeasure> ends{};
    std::size_t measured = 0;
    for (std::size_t above = line; above-- > 0 && above + linesToMeasure >= line;) {
        const PdfRect& upper = lines[above].rect;
        if (upper.left >= previous.right || upper.right <= previous.left ||
            upper.bottom > previous.top + previous.height() / 2)
            break;
        ends[measured++] = upper.right;
    }
    std::sort(ends.begin(), ends.begin() + static_cast<std::ptrdiff_t>(measured));
    const double columnEnd =
        measured == 0 ? -INFINITY : ends[measured == linesToMeasure ? linesToMeasure / 2 : measured - 1];
    return previous.right >= columnEnd - sameMargin(last, last);
}

/// The narrowest gap between two words that stand side by side on the line, as the line's own space is where its words
/// are set as closely as its font's spaces allow, or nothing where it has one word.
std::optional<double> narrowestSpaceOf(const Line& line) {
    if (line.words.size() < 2)
        return std::nullopt;
    // Most lines hold their words in the order in which they stand, and are measured without a copy.
    std::vector<Line::Cell> sorted;
    if (!std::ranges::is_sorted(line.words, {}, &Line::Cell::left)) {
        sorted = line.words;
        std::ranges::sort(sorted, {}, &Line::Cell::left);
    }
    const std::vector<Line::Cell>& words = sorted.empty() ? line.words : sorted;
    std::optional<double> narrowest;
    for (std::size_t at = 1; at < words.size(); ++at) {
        const double gap = words[at].left - words[at - 1].right;
        if (gap > 0 && (!narrowest || gap < *narrowest))
            narrowest = gap;
    }
    return narrowest;
}

/// What the room that a line leaves before the margin of its column would have held.
struct RoomForNextWord {
    /// Whether it would have held the next line's first word, the margin taken from the lines around it.
    bool left;
    /// Whether the line under it, begun where it begins, reaches as far past it as that word with its space, the whole
    /// of it where a dictionary breaks its script's lines, or the line above does so there: it shows the room where
    /// the lines above do not, as on a page of a few one-line paragraphs, each indented, or of a few lines of Burmese.
    bool shownBelow;
    /// Whether it ends a sentence, or a line of Thai or Lao, short of the end that justification sets the lines above
    /// and below it to, by more than a space: every line of a justified paragraph but its last reaches that end,
    /// however little room it leaves.
    bool shortOfJustified = false;
    /// Whether it would have held the whole of the next line's first word with its space, the margin taken from the
    /// lines around it after any line, as a title's or an item's: a line broken within its paragraph, at a space, after
    /// a hyphen or within a word, leaves less room than the piece that went on to the next line.
    bool heldWhole = false;
    /// Whether it would have held a space so, as the space at which a line broke within its paragraph.
    bool heldSpace = false;
};

/// The room that a line must leave before its margin to hold the first word of the line after it, which begins with
/// the box `after`, where the line ends with the box `before`.
struct RoomForFirstWord {
    double width;
    /// Whether a space stands before the word, as it does but in a script written without spaces.
    bool spaced;
    /// How wide the whole of the word is, up to its first space, with the space before it, where its script parts
    /// its phrases with spaces, so that a line may have held it whole; beyond any room where the script parts nothing
    /// with spaces.
    double whole = INFINITY;
    /// The space before it, none where its script writes none there.
    double space = 0;
};

RoomForFirstWord roomForFirstWord(const PdfBox& before, const PdfBox& after, const Line& next, const Line& shown,
                                  bool phrasesBrokenAtSpaces) {
    // The space is the line's own, as wide as its font sets it: the narrowest that a font may set would have a word
    // that only just did not fit seem to fit. A line of one word has none: the line under it has the font's, which
    // justification may only have widened.
    const std::optional<double> own = narrowestSpaceOf(shown);
    const double space = std::max(narrowestWordSpace * next.fontSize, (own ? own : narrowestSpaceOf(next)).value_or(0));
    // A script written without spaces may break its line within the next one's first run of letters: Chinese and
    // Japanese after its first letter, but for a sign that may not begin a line, Thai and its kin after its first word,
    // where their producer breaks them between words at all, and not only at their spaces. After a word of a script
    // written with spaces, as a Chinese word among English ones stands, the space before it is in the room too.
    // A word alone on its line, which justification may spread, would have fitted as wide as its letters.
    const Line::Cell& word = next.words.front();
    // A formula is one word to the reader, bounds and scripts with it: it would have fitted whole or not at all. After
    // a line that ends its sentence, only as much of it as runs to the first place where the typesetter might have
    // broken it must have fitted for the line to have ended short for want of room.
    const std::size_t formulaWords = next.rightToLeft          ? 0
                                     : mayEndParagraph(before) ? BoxAnswers::formulaWordsBeforeBreak(after)
                                                               : BoxAnswers::formulaWordsAtStart(after);
    const double width = formulaWords > 1 && formulaWords <= after.words.size() && formulaWords <= next.words.size()
                             ? next.words[formulaWords - 1].right - word.left
                             : word.right - word.left - (next.words.size() == 1 ? word.spread : 0);
    const char32_t first = utf8_firstCharacter(after.text);
    if (isWrittenWithoutSpaces(first) && !(phrasesBrokenAtSpaces && partsPhrasesWithSpaces(first))) {
        const bool afterSpace = !joinsWithoutSpace(utf8_lastCharacter(before.text), first);
        const double spaceBefore = afterSpace ? space : 0;
        const double whole = partsPhrasesWithSpaces(first) ? width + spaceBefore : INFINITY;
        // The producer's dictionary may find longer words than Unicode's line breaking, and leave a line short before
        // a word that the latter would have broken: where the line ends within its sentence, in a script that ends
        // its sentences with a stop of its own, only the whole phrase would have fitted for certain.
        if (isLetterOfScriptWithStops(first) && goesOnInSentence(before, after))
            return {whole, false, whole, spaceBefore};
        return {width * shareOfFirstRunBeforeBreak(after.text) + spaceBefore, false, whole, spaceBefore};
    }
    return {width + space, true, width + space, space};
}

/// Whether the room that the line leaves before the margin of its column would have held the first word of the line
/// under it, with a space before it, as the room after a paragraph's last line may: a line that ends short only
/// because its next word is long, as in a script of long words, goes on with its paragraph, and one that ends short
/// however close the lines stand ends it. A line that ends with a hyphen after a letter leaves none: its word goes on;
/// nor does one before a line whose start is uncertain. Nothing where no line stands under it in its column.
std::optional<RoomForNextWord> leavesRoomForNextWord(std::span<const PdfBox> boxes, const std::vector<Line>& lines,
                                                     std::size_t line, bool phrasesBrokenAtSpaces,
                                                     bool raggedStarts = false) {
    if (line + 1 >= lines.size())
        return std::nullopt;
    const Line& shown = lines[line];
    const Line& next = lines[line + 1];
    if (next.words.empty())
        return std::nullopt;
    if (boxes[shown.endBox - 1].end != PdfBox::End::Plain ||
        (!raggedStarts && startsUncertainlyAfter(boxes[shown.endBox - 1], boxes[next.firstBox])))
        return RoomForNextWord{false, false};
    // The margin is where the longest of the lines around it in its column ends, but for a line indented from the one
    // under it, as a paragraph's first line may be, which may stand out further.
    const auto follows = [&](std::size_t above, std::size_t below) {
        const Line& a = lines[above];
        const Line& b = lines[below];
        const double gap = b.rect.top - a.rect.bottom;
        const double height = std::max(a.rect.height(), b.rect.height());
        return a.rect.left < b.rect.right && b.rect.left < a.rect.right && gap > -height / 2 && gap < height &&
               std::max(a.fontSize, b.fontSize) <= headingSize * std::min(a.fontSize, b.fontSize);
    };
    if (!follows(line, line + 1))
        return std::nullopt;
    std::size_t first = line;
    while (first > 0 && first + linesToMeasure > line && follows(first - 1, first))
        --first;
    // Where the page's lines begin ragged, its room stands at its start, before the margin where the longest of the
    // lines around it begin; the first letters of the line and of the word, joining the next, may reach back past
    // their boxes by as much as a letter.
    if (raggedStarts) {
        double startMargin = shown.rect.left;
        for (std::size_t at = first; at < lines.size() && at <= line + linesToMeasure; ++at) {
            if (at > line && !follows(at - 1, at))
                break;
            startMargin = std::min(startMargin, lines[at].rect.left);
        }
        const double reach = joinedReach * shown.fontSize;
        const double start = shown.rect.left - (beginsJoined(boxes[shown.firstBox]) ? reach : 0);
        const RoomForFirstWord word =
            roomForFirstWord(boxes[shown.endBox - 1], boxes[next.firstBox], next, shown, phrasesBrokenAtSpaces);
        const double needed = word.width + (beginsJoined(boxes[next.firstBox]) ? reach : 0);
        // A space drawn at the right end of a line that reads from the right stands before its first word, where the
        // office suite draws the space at which it broke a phrase of the other direction, at the phrase's far end: it
        // took that much of the room.
        const PdfBox& last = boxes[shown.endBox - 1];
        const double room = start - startMargin - (last.rightToLeft && last.spaceDrawnAtEnd ? word.space : 0);
        return RoomForNextWord{room >= needed, word.spaced && start - next.rect.left >= needed};
    }
    // A justified column's lines end at its margin, which a few that the typesetter could not fit stand out past, as
    // a chapter's first lines may, or most of them, where it found few places to break Thai: a line that ends where two
    // more of the lines around it end reaches the margin. The letters of Chinese and Japanese are all as wide, and the
    // short last lines of their paragraphs end alike wherever they hold as many: such a line reaches the margin only
    // where no more of the lines around it end past it than there.
    const bool evenLetters = partsNothingWithSpaces(utf8_lastCharacter(boxes[shown.endBox - 1].text));
    std::size_t sharingItsEnd = 0;
    std::size_t endingPast = 0;
    for (std::size_t at = first; at < lines.size() && at <= line + linesToMeasure && (evenLetters || sharingItsEnd < 2);
         ++at) {
        if (at > line + 1 && !follows(at - 1, at))
            break;
        if (at == line)
            continue;
        if (std::abs(lines[at].rect.right - shown.rect.right) <= justifiedEnd * shown.fontSize)
            ++sharingItsEnd;
        else if (lines[at].rect.right > shown.rect.right)
            ++endingPast;
    }
    // Lines set flush with the side where they end all end there: for them only the room at the start tells.
    const bool reachesMargin = sharingItsEnd >= 2 && (!evenLetters || endingPast <= sharingItsEnd);
    // The lines above may all end short of the margin, as on a page of paragraphs of a line each: after a sentence's
    // end the lines below show it too, and after a sign that the line's font lacks, which may have been its stop, but
    // not after a line of a list or a verse, which ends no sentence; where lines are broken at the spaces between
    // phrases alone, they show it after any line.
    const bool showsMarginBelow =
        mayEndWithLackingSign(boxes[shown.endBox - 1]) ||
        (phrasesBrokenAtSpaces && partsPhrasesWithSpaces(utf8_firstCharacter(boxes[next.firstBox].text)));
    std::size_t last = line;
    while (showsMarginBelow && last + 1 < lines.size() && last < line + linesToMeasure && follows(last, last + 1))
        ++last;
    std::size_t below = line;
    while (below + 1 < lines.size() && below < line + linesToMeasure && follows(below, below + 1))
        ++below;
    // Of the lines from `first` up to `to`.
    const auto marginOf = [&](std::size_t to) {
        double end = shown.rect.right;
        for (std::size_t at = first; at <= to; ++at) {
            const bool indented = at + 1 < lines.size() && follows(at, at + 1) &&
                                  lines[at].rect.left - lines[at + 1].rect.left > sameMargin(lines[at], lines[at + 1]);
            if (at != line && !indented)
                end = std::max(end, lines[at].rect.right);
        }
        return end;
    };
    const double margin = marginOf(last);
    // The line under it is one line, whose end may stand as far short of another's as two ends that line up: the room
    // that it shows is taken as that much less, so that a word that only just fits does not part its paragraph. Nor
    // does it tell a paragraph's end from lines of a list or a verse, which a line of their own ends: it shows room
    // only after a sentence's end. Where the two end at one margin, as the lines of a paragraph set flush with the side
    // where they end do, the room stands at its start.
    const double tolerance = sameMargin(next, shown);
    const bool afterSentence = mayEndWithLackingSign(boxes[shown.endBox - 1]);
    const RoomForFirstWord word =
        roomForFirstWord(boxes[shown.endBox - 1], boxes[next.firstBox], next, shown, phrasesBrokenAtSpaces);
    // Where a dictionary breaks the lines, and only the whole of the next line's first phrase tells the room, the line
    // above, begun at the same margin within the paragraph, shows it too.
    double shownEnd = next.rect.right;
    if (!word.spaced && line > 0 && follows(line - 1, line) &&
        std::abs(lines[line - 1].rect.left - shown.rect.left) <= tolerance)
        shownEnd = std::max(shownEnd, lines[line - 1].rect.right);
    double roomBelow = -INFINITY;
    if (afterSentence && !reachesMargin && std::abs(next.rect.left - shown.rect.left) <= tolerance)
        roomBelow = shownEnd - tolerance - shown.rect.right;
    else if (afterSentence && lines.size() < fewestLinesToJudge &&
             std::abs(next.rect.right - shown.rect.right) <= tolerance)
        roomBelow = shown.rect.left - next.rect.left - tolerance;
    // Lines around it that end where the lines above and below it end, more than ragged lines do by chance, show the
    // end that justification sets.
    const double justified = next.rect.right;
    const auto endsJustified = [&](std::size_t at) {
        return std::abs(lines[at].rect.right - justified) <= justifiedEnd * shown.fontSize;
    };
    std::size_t endingJustified = 0;
    std::size_t around = 0;
    for (std::size_t at = first; at < lines.size() && at <= line + linesToMeasure; ++at) {
        if (at > line + 1 && !follows(at - 1, at))
            break;
        endingJustified += at != line && endsJustified(at) ? 1 : 0;
        around += at != line ? 1 : 0;
    }
    // A run of a few lines, too few to tell the margin by, shows a justified column where every line around the line
    // but one ends at one place, as ragged lines seldom do.
    const bool justifiedColumn =
        endingJustified >= fewestJustifiedEnds || (around == fewestJustifiedEnds && endingJustified + 1 == around);
    // A line that gives the space at which the layout broke it, for no glyph, goes on within its paragraph whatever it
    // ends with, as a line within its sentence does.
    const auto givesBreakSpace = [&](std::size_t at) { return ust::givesBreakSpace(boxes, lines[at]); };
    // Where every line around it that goes on within its sentence ends at one place, the column is justified, though
    // its producer may have rounded its glyphs' places: such lines end anywhere on a ragged page, and three that each
    // give the space at which the layout broke them tell it, as on a page of paragraphs of a line or two. A word alone
    // on its line has no space to stretch, and its producer may leave it short; where it spreads the letters of such a
    // word within a sentence, it would have spread those of a short line of one word that goes on in its paragraph too.
    // Asked only of a line that ends a sentence, or a line of Thai or Lao.
    const auto shortOfJustifiedColumn = [&] {
        std::size_t endsWithinSentences = 0;
        std::array<double, 2 * linesToMeasure + 1> withinSentences{};
        bool wordsAloneSpread = false;
        bool allGiveBreakSpaces = true;
        for (std::size_t at = first; at < lines.size() && at <= line + linesToMeasure; ++at) {
            if (at > line + 1 && !follows(at - 1, at))
                break;
            if (at == line || (mayEndParagraph(boxes[lines[at].endBox - 1]) && !givesBreakSpace(at)))
                continue;
            allGiveBreakSpaces = allGiveBreakSpaces && givesBreakSpace(at);
            if (lines[at].words.size() >= 2)
                withinSentences[endsWithinSentences++] = lines[at].rect.right;
            else if (!lines[at].words.empty())
                wordsAloneSpread =
                    wordsAloneSpread || lines[at].words.front().spread >= narrowestWordSpace * shown.fontSize;
        }
        const auto ends = std::span(withinSentences).first(endsWithinSentences);
        if (ends.size() < fewestJustifiedEnds - (allGiveBreakSpaces ? 1 : 0) ||
            (shown.words.size() < 2 && !wordsAloneSpread))
            return false;
        std::ranges::sort(ends);
        const double column = ends[ends.size() / 2];
        return ends.front() >= column - roundedEnd * shown.fontSize &&
               column - shown.rect.right > narrowestWordSpace * shown.fontSize;
    };
    // Thai and Lao end no sentence with a stop: a line of them that ends short of where justification sets the
    // lines around it ends its paragraph there, as a line that ends a sentence does, however little room it leaves.
    const bool endsLikeSentence = afterSentence || runsOnWithoutStop(boxes[shown.endBox - 1], boxes[next.firstBox]);
    const bool shortOfJustified =
        endsLikeSentence && ((line > 0 && follows(line - 1, line) && endsJustified(line - 1) && justifiedColumn &&
                              justified - shown.rect.right > narrowestWordSpace * shown.fontSize) ||
                             shortOfJustifiedColumn());
    return RoomForNextWord{!reachesMargin && margin - shown.rect.right >= word.width, roomBelow >= word.whole,
                           shortOfJustified, !reachesMargin && marginOf(below) - shown.rect.right >= word.whole,
                           !reachesMargin && marginOf(below) - shown.rect.right >= word.space};
}

/// Whether the line begins at the margin of the lines below it, as a paragraph's first line does not where it is
/// indented. Where it is the last line of its paragraph, the line below may be the indented first line of the next,
/// and the margin is that of the line after it.
bool beginsAtMargin(const std::vector<Line>& lines, std::size_t line) {
    const auto liesUnder = [&](std::size_t above) {
        return above + 1 < lines.size() &&
               lines[above + 1].rect.top >= lines[above].rect.bottom - lines[above].rect.height() / 2;
    };
    if (!liesUnder(line))
        return false;
    const Line& below = lines[line + 1];
    double margin = below.rect.left;
    if (liesUnder(line + 1)) {
        const Line& after = lines[line + 2];
        const bool inColumn = after.rect.left < below.rect.right && below.rect.left < after.rect.right;
        if (inColumn && below.rect.left - after.rect.left > sameMargin(below, after))
            margin = after.rect.left;
    }
    return std::abs(margin - lines[line].rect.left) <= sameMargin(below, lines[line]);
}

/// Whether the line begins a column, at its top beside the column of the line before, and goes on with the paragraph
/// of that line: the line before reaches as far as the longest of the few lines above it in its column, or ends short
/// of it within its sentence only because this line's first word would not have fitted in the room that it leaves, as
/// a line of one long word may, and this one begins at the margin of the one below.
bool runsOnFromColumn(std::span<const PdfBox> boxes, const std::vector<Line>& lines, std::size_t line,
                      bool phrasesBrokenAtSpaces) {
    if (line < 2 || line + 1 >= lines.size())
        return false;
    const Line& last = lines[line - 1];
    const Line& first = lines[line];
    const PdfRect& previous = last.rect;
    const PdfRect& rect = first.rect;
    const bool beside = rect.left >= previous.right || rect.right <= previous.left;
    if (!beside || rect.top >= previous.top || !beginsAtMargin(lines, line))
        return false;
    if (endsFull(lines, line - 1))
        return true;
    constexpr std::size_t linesToMeasure = 3;
    double margin = -INFINITY;
    for (std::size_t above = line - 1; above-- > 0 && above + 1 + linesToMeasure >= line;) {
        const PdfRect& upper = lines[above].rect;
        if (upper.left >= previous.right || upper.right <= previous.left || upper.top >= previous.top)
            break;
        margin = std::max(margin, upper.right);
    }
    return !first.words.empty() && goesOnInSentence(boxes[last.endBox - 1], boxes[first.firstBox]) &&
           margin - previous.right <
               roomForFirstWord(boxes[last.endBox - 1], boxes[first.firstBox], first, last, phrasesBrokenAtSpaces)
                   .width;
}

/// Whether the words begin with an abbreviation of single letters, each with its stop, as "d. h." and "z. B.": its
/// first letter is no item's number.
bool beginsWithLetterAbbreviation(std::string_view text) {
    const auto letterWithStop = [](std::string_view word) {
        return word.size() == 2 && word[1] == '.' &&
               ((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z'));
    };
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos || !letterWithStop(text.substr(0, space)))
        return false;
    const std::string_view rest = text.substr(space + 1);
    return letterWithStop(rest.substr(0, rest.find(' ')));
}

/// Whether the line begins with the sign or the number of an item of a list.
bool isLabelled(std::span<const PdfBox> boxes, const Line& line) {
    const PdfBox& box = boxes[line.firstBox];
    return box.bulleted || (isEnumerator(firstWordOf(box)) && !beginsWithLetterAbbreviation(box.text));
}

/// Whether the line begins with a note's number that the note's text hangs after, as an office suite sets the notes
/// at a page's foot: in print smaller than the page's text, a number alone, set further apart from the text than
/// twice the line's widest gap between words.
bool beginsWithHangingNumber(std::span<const PdfBox> boxes, const Line& line, double textSize) {
    constexpr std::size_t longestNumber = 3;
    constexpr double hangingGap = 2;
    const std::string_view number = firstWordOf(boxes[line.firstBox]);
    if (line.fontSize >= noteSize * textSize || line.words.size() < 2 || number.empty() ||
        number.size() > longestNumber || !std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::vector<Line::Cell> words = line.words;
    if (!std::ranges::is_sorted(words, {}, &Line::Cell::left))
        std::ranges::sort(words, {}, &Line::Cell::left);
    double widest = narrowestWordSpace * line.fontSize;
    for (std::size_t at = 2; at < words.size(); ++at)
        widest = std::max(widest, words[at].left - words[at - 1].right);
    return words[1].left - words[0].right > hangingGap * widest;
}

/// Where the lines of an item of a list go on: at the margin of its text, after its sign or number.
struct ItemMargin {
    double at;
    /// As far as the margins of the item's first line may lie from it.
    double tolerance;
    /// Where the sign stands to the right of the text, as it does in a list that reads from the right.
    bool fromTheRight;

    bool holds(const Line& line) const {
        return std::abs((fromTheRight ? line.rect.right : line.rect.left) - at) <= tolerance;
    }
};

/// Whether the line below stands right under it, in its column, the size of its print and its direction.
bool standsUnder(const std::vector<Line>& lines, std::size_t line) {
    if (line + 1 >= lines.size())
        return false;
    const Line& a = lines[line];
    const Line& b = lines[line + 1];
    const double gap = b.rect.top - a.rect.bottom;
    const double height = std::max(a.rect.height(), b.rect.height());
    return a.rotation == b.rotation && a.rightToLeft == b.rightToLeft && a.rect.left < b.rect.right &&
           b.rect.left < a.rect.right && gap > -height / 2 && gap < height &&
           std::max(a.fontSize, b.fontSize) <= headingSize * std::min(a.fontSize, b.fontSize);
}

/// Whether the line goes on with the last cell of the row above: it stands right under it, nothing in the columns
/// before, and begins where that cell begins, as a cell's text wrapped over lines of a table's row does, at a space or
/// within a word cut at a hyphen.
bool goesOnInCell(const std::vector<Line>& lines, std::size_t line) {
    if (line == 0 || lines[line - 1].cells.size() < 2 || lines[line].words.empty() || !standsUnder(lines, line - 1))
        return false;
    const Line& above = lines[line - 1];
    const Line& shown = lines[line];
    return std::abs(shown.words.front().left - above.cells.back().left) <=
           sameColumnTolerance * std::max(above.fontSize, shown.fontSize);
}

/// Whether the number that begins the line is the first of a list: the next of the few lines under it that begins
/// with a number, at its margin, begins with the next number, as "b)" comes after "a)", and none between them stands
/// out to the left of it.
bool beginsNumberedList(std::span<const PdfBox> boxes, const std::vector<Line>& lines, std::size_t line) {
    const std::string_view number = firstWordOf(boxes[lines[line].firstBox]);
    for (std::size_t next = line + 1; next < lines.size() && next <= line + linesToMeasure; ++next) {
        const Line& below = lines[next];
        if (below.rotation != lines[line].rotation || below.rightToLeft != lines[line].rightToLeft ||
            std::abs(below.fontSize - lines[line].fontSize) > sameMargin(below, lines[line]) ||
            below.rect.left < lines[line].rect.left - sameMargin(below, lines[line]))
            return false;
        if (isLabelled(boxes, below))
            return std::abs(below.rect.left - lines[line].rect.left) <= sameMargin(below, lines[line]) &&
                   isNextEnumerator(number, firstWordOf(boxes[below.firstBox]));
    }
    return false;
}

/// Whether the line stands indented under a line that begins with no number or sign, as the first item of a list set
/// under its head does: a sentence that goes on over lines goes on at its margin.
bool indentedUnderHead(std::span<const PdfBox> boxes, const std::vector<Line>& lines, std::size_t line) {
    if (line == 0 || !standsUnder(lines, line - 1) || isLabelled(boxes, lines[line - 1]))
        return false;
    const double indent = lines[line].rect.left - lines[line - 1].rect.left;
    return indent > sameMargin(lines[line], lines[line - 1]) && indent <= widestIndent * lines[line].fontSize;
}

/// The margin of an item's text, if the line begins an item. A number begins one where a sentence or another item ends
/// before it, where the next item's number follows it, or where it stands indented under a head, as a list begins
/// after a head that ends no sentence; not where a sentence that goes on over lines holds it.
std::optional<ItemMargin> itemMarginOf(const std::vector<PdfBox>& boxes, const std::vector<Line>& lines,
                                       std::size_t line, bool afterItem, double textSize) {
    const std::size_t first = lines[line].firstBox;
    const PdfBox& box = boxes[first];
    // The notes at a page's foot stand under its text, in larger print, one under the other; a running head set in
    // small print after the page's number stands over the text.
    const bool noteNumbered = line > 0 && (afterItem || lines[line].fontSize < noteSize * lines[line - 1].fontSize) &&
                              beginsWithHangingNumber(boxes, lines[line], textSize);
    if (!(isLabelled(boxes, lines[line]) || noteNumbered) ||
        (!box.bulleted && first > 0 && !afterItem && !endsSentence(boxes[first - 1]) &&
         !beginsNumberedList(boxes, lines, line) && !indentedUnderHead(boxes, lines, line)))
        return std::nullopt;
    if (box.words.size() < 2 && lines[line].cells.size() < 2)
        return std::nullopt;
    const Line::Cell sign = lines[line].words.front();
    const Line::Cell text =
        box.words.size() > 1 ? alongLine(box.words[1], lines[line].rightToLeft) : lines[line].cells[1];
    const bool fromTheRight = sign.left > text.left;
    return ItemMargin{fromTheRight ? text.right : text.left, sameMarginTolerance * lines[line].fontSize, fromTheRight};
}

/// Where the column of the line ends: at the furthest end of the few lines above and below it that stand under each
/// other in it, but for lines of one word, which may stand out past it, as a word too long for its column does.
double columnEndAround(const std::vector<Line>& lines, std::size_t line) {
    double end = lines[line].rect.right;
    const auto measure = [&](const Line& other) {
        if (other.words.size() >= 2)
            end = std::max(end, other.rect.right);
    };
    for (std::size_t above = line; above > 0 && above + linesToMeasure > line && standsUnder(lines, above - 1);)
        measure(lines[--above]);
    for (std::size_t below = line; below < line + linesToMeasure && standsUnder(lines, below);)
        measure(lines[++below]);
    return end;
}

/// Back at the margin after the indented first line of a paragraph, which is full, and may stand out to the right as
/// far as a short line falls short. The line may stand out past it where the line under it ends where the first does,
/// as a line that the typesetter could not fit in its column does. A first line is full too where it ends short only
/// because the line's first word would not have fitted in the room that its indent leaves it before the end of the
/// column, as a long word of German or Tamil does not.
bool isSecondLine(std::span<const PdfBox> boxes, const std::vector<Line>& lines, const std::vector<bool>& starts,
                  std::size_t line, bool phrasesBrokenAtSpaces) {
    if (line == 0 || !starts[lines[line - 1].firstBox])
        return false;
    const PdfRect& first = lines[line - 1].rect;
    const PdfRect& rect = lines[line].rect;
    const double tolerance = sameMargin(lines[line], lines[line - 1]);
    // The line above the first may be the last of the page's text in another column, in larger print than a note at
    // the foot of a column that is read after it, whose words go on in this line.
    const Line& above = lines[line - (line == 1 ? 1 : 2)];
    const auto firstLetter = static_cast<UChar32>(utf8_firstCharacter(boxes[lines[line].firstBox].text));
    const bool textAbove = (above.rect.left >= first.right || above.rect.right <= first.left) &&
                           above.fontSize > headingSize * lines[line - 1].fontSize && u_isalpha(firstLetter);
    if (first.left - rect.left <= tolerance)
        return false;
    // Above the first may stand a paragraph of one line, indented as the first is, so that neither shows the margin:
    // the line stands out past both by no more than an indent, each of the three right under the one before.
    const bool indentedAlikeAbove = line >= 2 && starts[above.firstBox] && standsUnder(lines, line - 2) &&
                                    standsUnder(lines, line - 1) &&
                                    std::abs(above.rect.left - first.left) <= tolerance &&
                                    first.left - rect.left <= widestIndent * lines[line].fontSize;
    const bool backAtMargin = line == 1 || textAbove || indentedAlikeAbove ||
                              std::abs(rect.left - above.rect.left) <= sameMargin(lines[line], above);
    if (!backAtMargin)
        return false;
    const bool overfull = line + 1 < lines.size() && rect.right > first.right &&
                          std::abs(lines[line + 1].rect.right - first.right) <= tolerance;
    if (first.right >= rect.right - tolerance || overfull)
        return true;
    const Line& shown = lines[line - 1];
    if (lines[line].words.empty() || !standsUnder(lines, line - 1))
        return false;
    const RoomForFirstWord word = roomForFirstWord(boxes[shown.endBox - 1], boxes[lines[line].firstBox], lines[line],
                                                   shown, phrasesBrokenAtSpaces);
    return columnEndAround(lines, line) - first.right < word.width;
}

/// Whether the line is the head of the block of lines under it, as a theorem's or a definition's head set on a line of
/// its own is, or the first line of an item that goes on after its number: it ends no sentence and falls short of the
/// line under it, which is indented from it, as the line after that is, or an item of a list, or a formula displayed
/// with its limits stacked. Where its script marks no sentence's end, its last letter tells nothing of a head: such a
/// line is a paragraph's last, and the indented lines under it the first lines of the next ones. Nor does a word that
/// ends in a sign its font lacks, which may have been a stop.
bool headsIndentedBlock(std::span<const PdfBox> boxes, const std::vector<Line>& lines, std::size_t line) {
    const PdfBox& last = boxes[lines[line].endBox - 1];
    if (!standsUnder(lines, line) || mayEndWithLackingSign(last) || endsInScriptWithoutStops(last))
        return false;
    // The first row of a chain of equations heads none: the steps under it stand in from its start as far as its
    // relation, which each of theirs stands under.
    if (relationStandsUnderRelation(boxes, lines, line + 1))
        return false;
    const Line& head = lines[line];
    const Line& body = lines[line + 1];
    const double tolerance = sameMargin(head, body);
    const double indent = body.rect.left - head.rect.left;
    const bool blockGoesOn = !standsUnder(lines, line + 1) ||
                             std::abs(lines[line + 2].rect.left - body.rect.left) <= tolerance ||
                             isLabelled(boxes, lines[line + 2]) || isDisplayed(boxes, lines[line + 2]);
    return indent > tolerance && indent <= widestIndent * head.fontSize &&
           head.rect.right < body.rect.right - tolerance && blockGoesOn;
}

/// Whether the line above a head on a line of its own is a formula displayed on a line of its own, which ends no
/// sentence and yet the paragraph before the head: one centred off both margins of the column, or one that begins
/// further in than the head and ends short of the block under it.
bool isDisplayedAbove(const std::vector<Line>& lines, std::size_t head, const PdfRect& column) {
    const Line& above = lines[head - 1];
    const Line& body = lines[head + 1];
    const double size = above.fontSize;
    const double left = above.rect.left - column.left;
    const double right = column.right - above.rect.right;
    const bool centred =
        left > centredMargin * size && right > centredMargin * size && std::abs(left - right) < centredSlack * size;
    const double tolerance = sameMargin(above, body);
    return centred ||
           (above.rect.left > lines[head].rect.left + tolerance && above.rect.right < body.rect.right - tolerance);
}

/// Whether the line holds a formula alone: each of its boxes holds the words of a formula, or digits and signs. The
/// pieces of a tall bracket, which the file gives as private characters, are no formula that could be read.
bool holdsFormulaAlone(std::span<const PdfBox> boxes, const Line& line) {
    bool formula = false;
    for (std::size_t at = line.firstBox; at < line.endBox; ++at) {
        const PdfBox& box = boxes[at];
        const bool ofFormula = BoxAnswers::formulaWordsAtStart(box) == box.words.size();
        for (std::int32_t offset = 0; offset < std::ssize(box.text);) {
            UChar32 code = 0;
            U8_NEXT(box.text.data(), offset, std::ssize(box.text), code);
            if (u_isalpha(code) && !ofFormula)
                return false;
            formula = formula || (ofFormula && code != ' ' && u_charType(code) != U_PRIVATE_USE_CHAR);
        }
    }
    return formula;
}

/// For each line, whether it is a formula displayed on a line of its own: one that begins further in than the line
/// under it, as a centred formula does, or the next step of such a formula, begun with its relation under it. Set
/// apart so, it shows no margin of the text's. (One with its limits over and under its operator is a text of its own,
/// whatever follows it.)
std::vector<bool> displayedApart(std::span<const PdfBox> boxes, const std::vector<Line>& lines) {
    std::vector<bool> apart(lines.size(), false);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const Line& shown = lines[line];
        if (!holdsFormulaAlone(boxes, shown))
            continue;
        const bool inFromNext =
            line + 1 < lines.size() && shown.rect.left - lines[line + 1].rect.left > sameMargin(shown, lines[line + 1]);
        const bool nextStep = line > 0 && apart[line - 1] && beginsWithRelation(boxes[shown.firstBox]);
        apart[line] = inFromNext || nextStep;
    }
    return apart;
}

/// The words of the box, each with what a font of mathematics tells of it. A visit that answers stops the walk at the
/// first word it answers true for, and the walk tells whether it did.
template <class Visit>
bool forEachWord(const PdfBox& box, Visit visit) {
    const std::string_view text = box.text;
    std::size_t word = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) {
            const std::string_view found = text.substr(at, end - at);
            const bool mathematical = word < box.words.size() && box.words[word].mathematical;
            if constexpr (std::is_same_v<std::invoke_result_t<Visit, std::string_view, bool>, bool>) {
                if (visit(found, mathematical))
                    return true;
            } else {
                visit(found, mathematical);
            }
            ++word;
        }
        at = end + 1;
    }
    return false;
}

/// Whether the word is a name that a formula sets upright in the text's letters before what it is applied to, as
/// "sgn" in "sgn x" or "DV" in "DV(z1, z2)": a few letters of ASCII alone, or before an opening parenthesis.
bool isOperatorName(std::string_view word) {
    constexpr std::size_t longestName = 4;
    std::size_t letters = 0;
    const auto isAsciiLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    while (letters < word.size() && isAsciiLetter(word[letters]))
        ++letters;
    return letters > 0 && letters <= longestName && (letters == word.size() || word[letters] == '(');
}

/// Whether the word holds no letter of the text: a font of mathematics draws it, or it is made of Unicode's letters of
/// mathematics, digits and signs.
bool holdsNoTextLetter(std::string_view word, bool drawnAsMathematics) {
    if (drawnAsMathematics)
        return true;
    for (std::int32_t at = 0; at < std::ssize(word);) {
        UChar32 code = 0;
        U8_NEXT(word.data(), at, std::ssize(word), code);
        if (u_isalpha(code) && !(code >= 0x1D400 && code <= 0x1D7FF))
            return false;
    }
    return true;
}

/// Whether the word is a relation alone, as "=", or one set of a colon and relations, as ":=" and "∶=" are.
/// Whether the byte may begin a relation: of ASCII, a colon and the signs of mathematics alone.
bool mayBeginRelation(char byte) {
    // Each line's bytes are asked, through the bits of those of ASCII.
    static constexpr std::array<std::uint64_t, 2> ascii = [] {
        std::array<std::uint64_t, 2> bits{};
        for (char32_t code = 0; code < 0x80; ++code) {
            if (code == ':' || isAsciiSignOfMathematics(code))
                bits[code / 64] |= std::uint64_t{1} << (code % 64);
        }
        return bits;
    }();
    const auto code = static_cast<unsigned char>(byte);
    return code >= 0x80 || ((ascii[code / 64] >> (code % 64)) & 1) != 0;
}

bool isRelationWord(std::string_view word) {
    // A word of letters is told by its first.
    if (!word.empty() && !mayBeginRelation(word.front()))
        return false;
    bool relation = false;
    for (std::int32_t at = 0; at < std::ssize(word);) {
        UChar32 code = 0;
        U8_NEXT(word.data(), at, std::ssize(word), code);
        if (code != ':' && !isRelationSign(code))
            return false;
        relation = relation || code != ':';
    }
    return relation;
}

bool holdsRelationWord(const PdfBox& box) {
    // Most lines of text hold no byte that may begin one.
    if (std::ranges::none_of(box.text, mayBeginRelation))
        return false;
    return forEachWord(box, [](std::string_view text, bool) { return isRelationWord(text); });
}

/// Whether the line shows a formula displayed where a sentence leads into it: a formula alone, or one that begins as a
/// formula does and holds a relation. Such a formula may begin with the name of an operator that it sets upright in the
/// text's letters, as "sgn x =" and "DV(z1, z2, z3, z4) :=" do, and hold words of the text after its relation, as the
/// cases of a brace do ("falls x = y").
bool showsDisplayedFormula(std::span<const PdfBox> boxes, const Line& line) {
    if (holdsFormulaAlone(boxes, line))
        return true;
    const PdfBox& first = boxes[line.firstBox];
    bool begins = BoxAnswers::formulaWordsAtStart(first) > 0;
    if (!begins) {
        // Its first word is of the formula, or a name applied to the formula's next word or to what stands within the
        // parenthesis after it. That word may be of the next box, as the limit set under "lim" is.
        std::array<std::pair<std::string_view, bool>, 3> words{};
        std::size_t count = 0;
        for (std::size_t at = line.firstBox; at < line.endBox && count < words.size(); ++at) {
            forEachWord(boxes[at], [&](std::string_view text, bool mathematical) {
                words[count++] = {text, mathematical};
                return count == words.size();
            });
        }
        const auto ofFormula = [](const std::pair<std::string_view, bool>& word) {
            return holdsNoTextLetter(word.first, word.second) && !isRelationAlone(word.first);
        };
        if (count > 0 && ofFormula(words[0]))
            begins = true;
        else if (count > 0 && isOperatorName(words[0].first))
            // A name of two words, as "lim sup", is applied to the word after both.
            begins = words[0].first.find('(') != std::string_view::npos || (count > 1 && ofFormula(words[1])) ||
                     (count > 2 && isOperatorName(words[1].first) && ofFormula(words[2]));
    }
    if (!begins)
        return false;
    for (std::size_t at = line.firstBox; at < line.endBox; ++at) {
        if (BoxAnswers::holdsRelation(boxes[at]))
            return true;
    }
    return false;
}

/// Whether the box ends with a formula that holds a relation, after its last word of the text, as "= Fj" ends a
/// statement of its own: a formula that only names a thing, as "von X" does, leaves its sentence open.
bool endsWithRelation(const PdfBox& box) {
    std::vector<std::pair<std::string_view, bool>> words;
    forEachWord(box, [&](std::string_view text, bool mathematical) { words.emplace_back(text, mathematical); });
    for (auto word = words.rbegin(); word != words.rend() && holdsNoTextLetter(word->first, word->second); ++word) {
        if (isRelationWord(word->first))
            return true;
    }
    return false;
}

/// What a sentence that leads into a formula displayed under it does there.
struct DisplayInSentence {
    /// Whether the formula goes on with the sentence of the line above.
    bool leadRunsIn = false;
    /// The line under the formula, where the sentence goes on there too.
    std::optional<std::size_t> lineUnder;
    /// Where it runs in, but what follows is not told by the line under the formula, in lower case: that line, where
    /// the formula ends no sentence.
    std::optional<std::size_t> mayGoOnUnder;
    /// Whether the line above ends a statement with a formula of its own, as "gilt f ∘ f = f" does, and the formula
    /// displayed under it is another.
    bool apartFromLead = false;
};

/// Whether the box's text ends with a verb that names what follows it, as "Dann heißt" names the formula after it with
/// the noun after that: the sentence goes on past the formula, however far under it the noun stands. Only the words
/// tell it: German writes that noun with a capital, on a line laid out as a sentence of its own under a display is, at
/// the margin, as far under it, ending short with its stop. Where the name goes on in lower case, as "is called the
/// cross ratio" and "s'appelle le birapport" do, the case tells it in any language.
bool awaitsName(const PdfBox& box) {
    static constexpr std::string_view naming[] = {"heißt", "heißen"};
    const std::string_view text = box.text;
    const std::size_t space = text.find_last_of(' ');
    const std::string_view word = space == std::string_view::npos ? text : text.substr(space + 1);
    return std::ranges::find(naming, word) != std::end(naming);
}

/// Where the line holds a formula displayed within a sentence that runs on into it: the line above ends with a word,
/// no stop, as "Die Jacobi-Matrix" leads into the matrix it names and "Dann heißt" into what it defines; the formula
/// stands centred between the margin that the line above begins at and the column's end, far from both; and the line
/// under it goes back to that margin. Where the line above is a paragraph's indented first line, as "we have" ends a
/// paragraph's start, the margin is the one that the line under the formula goes back to. Where the line under the
/// formula, and the lines of its tall delimiters beside it, go on in lower case, the sentence goes on there too, also
/// after a colon, as in "Sum of the two halves:", and through a chain of relations however far off the centre it
/// stands. A formula set so after a colon, under which a sentence begins, reads as a text of its own, and so does one
/// under a line that ends its statement with a formula of its own, whatever room that line leaves.
DisplayInSentence displayWithinSentence(std::span<const PdfBox> boxes, const std::vector<Line>& lines,
                                        const std::vector<bool>& starts, std::size_t line, double columnRight) {
    if (line == 0 || !showsDisplayedFormula(boxes, lines[line]))
        return {};
    const Line& above = lines[line - 1];
    const auto leadEnd = static_cast<UChar32>(utf8_lastCharacter(boxes[above.endBox - 1].text));
    const bool endsWithWord = u_isalpha(leadEnd);
    if ((!endsWithWord && leadEnd != ':') || holdsFormulaAlone(boxes, above))
        return {};
    // A formula that holds a relation and ends with a term, not with the relation that a line under it goes on from,
    // ends its statement at the line's end.
    const bool statement =
        endsWithWord && endsWithRelation(boxes[above.endBox - 1]) && !beginsWithRelation(boxes[lines[line].firstBox]);
    if (endsWithRelation(boxes[above.endBox - 1]) && !statement)
        return {};
    PdfRect display = lines[line].rect;
    std::size_t after = line + 1;
    // Whether the formula is a chain of relations, each step begun with its relation under that of the step above: its
    // steps and its first row are one formula, displayed however far from the centre that row stands alone, or the
    // whole, where no full line shows where the column ends. A line of a formula alone within the chain's width, as
    // the denominator of a step's fraction, is of it too.
    bool chain = false;
    for (; after < lines.size(); ++after) {
        const Line& next = lines[after];
        const bool alone = holdsFormulaAlone(boxes, next);
        if (alone && beginsWithRelation(boxes[next.firstBox]) && relationStandsUnderRelation(boxes, lines, after))
            chain = true;
        else if (!boxes[next.firstBox].withinDelimiters && !(chain && alone && next.rect.left >= display.left))
            break;
        display = display.enclosing(next.rect);
    }
    if (after >= lines.size())
        return {};
    const Line& below = lines[after];
    const double size = std::max(above.fontSize, below.fontSize);
    const double indent = above.rect.left - below.rect.left;
    const bool indentedFirst =
        starts[above.firstBox] && indent > sameMargin(below, above) && indent <= widestIndent * size;
    // Or it stands out as far to the left, its head or an item's number hanging before the block, as "Beweis:" before
    // the lines under it: there the sentence goes on only in lower case.
    const bool hangingFirst =
        starts[above.firstBox] && -indent > sameMargin(below, above) && -indent <= widestIndent * size;
    const double margin = indentedFirst || hangingFirst ? below.rect.left : above.rect.left;
    const double left = display.left - margin;
    const double right = columnRight - display.right;
    const bool centred = right > centredMargin * size && std::abs(left - right) < centredSlack * size;
    const bool framed =
        below.rect.top >= display.bottom - below.rect.height() / 2 &&
        (indentedFirst || hangingFirst || std::abs(below.rect.left - above.rect.left) <= sameMargin(below, above)) &&
        left > centredMargin * size;
    if (!framed)
        return {};
    if (statement)
        return {.apartFromLead = centred && !chain};
    // After a colon, a formula that holds a relation states what the colon leads to: a line under it that begins
    // with a formula of its own, as "b(t) heißt", begins a sentence, whatever case its letter is in; one that goes on
    // with a word of the text, as "für alle t", goes on with the sentence.
    if (beginsInLowerCase(boxes[below.firstBox]) && (centred || chain)) {
        if (endsWithWord || BoxAnswers::formulaWordsAtStart(boxes[below.firstBox]) == 0)
            return {true, after};
        if (centred)
            return {true};
    }
    // Whether a sentence begins under it, or the one that runs into it goes on with a noun, as "Dann heißt" may go on
    // with the name of what the formula defines, its case does not tell: the lines around it do.
    if (!endsWithWord || !centred)
        return {};
    if (hangingFirst)
        return {true};
    const bool ended = mayEndParagraph(boxes[lines[after - 1].endBox - 1]) || beginsWithRelation(boxes[below.firstBox]);
    return {true, std::nullopt, ended ? std::nullopt : std::optional(after)};
}

/// Whether the line is indented from the line above as a paragraph's first line is, and leads into a formula displayed
/// on the lines under it, under which the text goes on back at the margin of the line above: its words end with a word
/// of the text or a colon, as "So" or "we have:" do, not with a stop or a formula, as a step of a chain does.
bool leadsIndentedIntoDisplay(std::span<const PdfBox> boxes, const std::vector<Line>& lines, std::size_t line) {
    if (line == 0 || line + 2 >= lines.size() || !showsDisplayedFormula(boxes, lines[line + 1]))
        return false;
    const Line& above = lines[line - 1];
    const Line& shown = lines[line];
    const PdfBox& last = boxes[shown.endBox - 1];
    const auto end = static_cast<UChar32>(utf8_lastCharacter(last.text));
    if (!u_isalpha(end) && end != ':')
        return false;
    const double indent = shown.rect.left - above.rect.left;
    if (indent <= sameMargin(shown, above) || indent > widestIndent * shown.fontSize)
        return false;
    std::size_t after = line + 2;
    while (after < lines.size() &&
           (boxes[lines[after].firstBox].withinDelimiters || holdsFormulaAlone(boxes, lines[after])))
        ++after;
    return after < lines.size() &&
           std::abs(lines[after].rect.left - above.rect.left) <= sameMargin(lines[after], above);
}

/// Whether the sentence that leads into the formula displayed apart in the lines above `line` may run on into it: the
/// nearest line above that holds words of the text, not a formula alone, ends with such a word, as "heißt" awaits
/// what the formula names, not with a colon, a stop or a formula. A step begun with its relation at the line's margin,
/// as "⇒" begins what follows from the formula above, is a sentence of its own, which ends with its line; so is one
/// whose formula at the text's margin, not displayed apart, ends it with a colon or a stop, as "um s ∈ V:" does.
bool runsOnPastDisplay(std::span<const PdfBox> boxes, const std::vector<Line>& lines, const std::vector<bool>& apart,
                       std::size_t line) {
    for (std::size_t above = line; above-- > 0;) {
        if (holdsFormulaAlone(boxes, lines[above])) {
            if (beginsWithRelation(boxes[lines[above].firstBox]) &&
                std::abs(lines[above].rect.left - lines[line].rect.left) <= sameMargin(lines[above], lines[line]))
                return false;
            const PdfBox& last = boxes[lines[above].endBox - 1];
            if (!apart[above] && (last.text.ends_with(':') || mayEndParagraph(last)))
                return false;
            continue;
        }
        const PdfBox& last = boxes[lines[above].endBox - 1];
        return u_isalpha(static_cast<UChar32>(utf8_lastCharacter(last.text)));
    }
    return false;
}

/// Whether the box begins with a head set bold and run in before its sentence, as a proof's "Proof." or "Beweis:":
/// words that end with a stop or a colon, set bold, and the rest of the line not.
bool beginsWithRunInHead(const PdfBox& box) {
    const std::string_view text = box.text;
    const std::size_t end = utf8_characterPositionToBytePosition(text, std::min(box.boldLength, box.length));
    if (box.boldLength == 0 || end >= text.size())
        return false;
    return text[end - 1] == ':' || text[end - 1] == '.';
}

/// Whether the line stands indented under a line at the item's margin that begins with a head run in before its
/// sentence and goes on with it, as the second line of a proof's sentence hangs from its "Beweis:".
bool hangsFromRunInHead(std::span<const PdfBox> boxes, const std::vector<Line>& lines, std::size_t line,
                        const ItemMargin& margin) {
    if (line == 0 || !margin.holds(lines[line - 1]) || !standsUnder(lines, line - 1) ||
        !beginsWithRunInHead(boxes[lines[line - 1].firstBox]) || mayEndParagraph(boxes[lines[line - 1].endBox - 1]))
        return false;
    const double indent = margin.fromTheRight ? lines[line - 1].rect.right - lines[line].rect.right
                                              : lines[line].rect.left - lines[line - 1].rect.left;
    return indent > margin.tolerance && indent <= widestIndent * lines[line].fontSize;
}

/// Whether a bold font draws the whole of the line, as a theorem's or an example's head on a line of its own.
bool setBold(std::span<const PdfBox> boxes, const Line& line) {
    for (std::size_t at = line.firstBox; at < line.endBox; ++at) {
        if (boxes[at].boldLength < boxes[at].length)
            return false;
    }
    return true;
}

/// Whether the line begins with a capital letter of the text, not a formula's, as a sentence does, and not of a note
/// set over the relation of a chain of equations' step.
bool beginsWithCapitalWord(const PdfBox& box) {
    const auto code = static_cast<UChar32>(utf8_firstCharacter(box.text));
    return code > 0 && (u_isupper(code) || u_istitle(code)) && BoxAnswers::formulaWordsAtStart(box) == 0 &&
           !beginsWithRelation(box);
}

/// Whether the line is back at the margin of the lines above the block set in under them, as a proof's head is under
/// a theorem's, and begins a sentence: after the block's last, which leaves room for the line's first word, or as the
/// head of a block of its own, set in under it in turn, as a theorem's head on a line of its own is under the formula
/// that ends the block before. The block ends there, where a full first line set in, whose next word did not fit,
/// would go on at the margin, and so would words in lower case after a quotation set in. Where `steppedDown`, the line
/// stands further below the block's last than the page's lines stand apart, and a sentence's end there ends the block
/// however little room that line leaves, as a theorem's last line may reach the margin.
bool endsBlockSetIn(std::span<const PdfBox> boxes, const std::vector<Line>& lines, std::size_t line,
                    bool phrasesBrokenAtSpaces, bool steppedDown) {
    if (line == 0 || !standsUnder(lines, line - 1) || lines[line].words.empty() ||
        !beginsWithCapitalWord(boxes[lines[line].firstBox]))
        return false;
    const Line& shown = lines[line];
    const Line& last = lines[line - 1];
    const PdfBox& lastBox = boxes[last.endBox - 1];
    const auto afterSentence = [&] {
        const RoomForFirstWord word =
            roomForFirstWord(lastBox, boxes[shown.firstBox], shown, last, phrasesBrokenAtSpaces);
        return mayEndParagraph(lastBox) &&
               (steppedDown || columnEndAround(lines, line - 1) - last.rect.right >= word.width);
    };
    const auto headsBlock = [&] {
        if (!standsUnder(lines, line) || mayEndParagraph(boxes[shown.endBox - 1]))
            return false;
        const Line& body = lines[line + 1];
        const double indent = body.rect.left - shown.rect.left;
        return indent > sameMargin(shown, body) && indent <= widestIndent * shown.fontSize &&
               shown.rect.right < body.rect.right - sameMargin(shown, body);
    };
    if (!afterSentence() && !headsBlock())
        return false;
    // The lines of the block, each set in from the margin, up to a line at it or to the top of the column, where a
    // block goes on from the page before, within the few lines that show the margin.
    for (std::size_t above = line - 1; above + linesToMeasure >= line; --above) {
        const double fromMargin = lines[above].rect.left - shown.rect.left;
        if (fromMargin <= sameMargin(lines[above], shown))
            return above < line - 1 && std::abs(fromMargin) <= sameMargin(lines[above], shown);
        if (above == 0 || !standsUnder(lines, above - 1))
            return true;
    }
    return false;
}

/// Whether the line goes on with the sentence of the line above, which reaches the margin of its column and ends no
/// sentence: it begins at the same margin, in lower case, or with a formula, which is one word to the reader, too
/// wide for the room that the line above leaves, or in lower case set in under the line above where that line, as
/// `aboveBegins` tells, begins its paragraph. A typesetter may set such a line further down for a tall symbol in
/// it, and the lines around it may be as far apart as a page's figures and formulas set them.
bool goesOnWithSentence(std::span<const PdfBox> boxes, const std::vector<Line>& lines, std::size_t line,
                        double widestLine, bool phrasesBrokenAtSpaces, bool aboveBegins) {
    if (line == 0 || !standsUnder(lines, line - 1))
        return false;
    const Line& above = lines[line - 1];
    const Line& shown = lines[line];
    const PdfBox& last = boxes[above.endBox - 1];
    const PdfBox& first = boxes[shown.firstBox];
    const auto formulaDidNotFit = [&] {
        if (BoxAnswers::formulaWordsAtStart(first) == 0)
            return false;
        const std::optional<RoomForNextWord> room =
            leavesRoomForNextWord(boxes, lines, line - 1, phrasesBrokenAtSpaces);
        return room && !room->left && !room->shortOfJustified;
    };
    // A line of a figure or a table stands short of most of the page's lines.
    const bool wide = 2 * above.rect.width() >= widestLine;
    // The lines of a paragraph that hang after its first, as a proof's after its head, go on set in under it: under
    // a line that goes on from the line before, the indent is that of a first line. A formula set in under a line is
    // displayed on a line of its own.
    const double indent = shown.rect.left - above.rect.left;
    const bool hangs = aboveBegins && indent > sameMargin(shown, above) && indent <= widestIndent * shown.fontSize &&
                       !holdsFormulaAlone(boxes, shown);
    const bool atMargin = std::abs(indent) <= sameMargin(shown, above);
    // A word cut at the end of such a first line goes on in the line under it, whatever its case.
    if (wide && hangs && last.end != PdfBox::End::Plain && endsFull(lines, line - 1))
        return true;
    return wide && last.end == PdfBox::End::Plain && !mayEndParagraph(last) &&
           (((atMargin || hangs) && endsFull(lines, line - 1) && beginsInLowerCase(first)) ||
            (atMargin && formulaDidNotFit()));
}

/// Whether the lines from this one on, in other scripts than the paragraph's, are a quotation set on lines of its own
/// within that paragraph: the last of them ends within the sentence that the line under it goes on with in the
/// paragraph's script, where a paragraph in another script runs to a sentence's end, in whatever words it ends.
bool isQuotedWithin(std::span<const PdfBox> boxes, const std::vector<Line>& lines,
                    const std::vector<ScriptCounts>& scripts, std::size_t line, UScriptCode paragraphScript) {
    for (std::size_t last = line; last + 1 < lines.size() && last < line + longestQuotation; ++last) {
        if (scripts[last + 1].main() == paragraphScript)
            return !mayEndParagraph(boxes[lines[last].endBox - 1]);
    }
    return false;
}

/// Whether the file's structure parts two lines: it ties text of both to its blocks, but none of the one line to a
/// block of the other, as where a paragraph, a heading or an item of a list ends and the next begins. A block that goes
/// on from one line into the next, as a paragraph does where the line holds the start of another, or a cell of a row
/// whose cells run over two lines, ties them; a line whose text it ties to none, or to the whole document, tells
/// nothing.
bool partedByStructure(std::span<const PdfBox> aboveBoxes, const Line& above, std::span<const PdfBox> belowBoxes,
                       const Line& below) {
    thread_local std::vector<std::int32_t> blockRoom;
    std::vector<std::int32_t>& blocks = blockRoom;
    blocks.clear();
    for (std::size_t box = above.firstBox; box < above.endBox; ++box) {
        for (const std::int32_t block : {aboveBoxes[box].firstBlock, aboveBoxes[box].lastBlock}) {
            if (block >= 0)
                blocks.push_back(block);
        }
    }
    if (blocks.empty())
        return false;
    std::ranges::sort(blocks);
    bool tied = false;
    for (std::size_t box = below.firstBox; box < below.endBox; ++box) {
        for (const std::int32_t block : {belowBoxes[box].firstBlock, belowBoxes[box].lastBlock}) {
            if (block >= 0 && std::ranges::binary_search(blocks, block))
                return false;
            tied = tied || block >= 0;
        }
    }
    return tied;
}

/// Whether the file's structure ties two lines to one block: the last character of the upper line that it ties to a
/// block and the first such character of the lower line are tied to the same one, as where a paragraph goes on from
/// one line to the next, or from one column into the next.
bool joinedByStructure(std::span<const PdfBox> boxes, const Line& above, const Line& below) {
    std::int32_t last = -1;
    for (std::size_t box = above.endBox; box > above.firstBox && last < 0; --box)
        last = boxes[box - 1].lastBlock;
    std::int32_t first = -1;
    for (std::size_t box = below.firstBox; box < below.endBox && first < 0; ++box)
        first = boxes[box].firstBlock;
    return last >= 0 && last == first;
}

} // namespace

double textSizeOf(const std::vector<PdfBox>& boxes) {
    std::vector<double> sizes;
    sizes.reserve(boxes.size());
    for (const PdfBox& box : boxes)
        sizes.push_back(box.fontSize);
    if (sizes.empty())
        return 0;
    std::ranges::nth_element(sizes, sizes.begin() + std::ssize(sizes) / 2);
    return sizes[sizes.size() / 2];
}

void moveColumnNotesAfterTheText(std::vector<PdfBox>& boxes) {
    const double size = textSizeOf(boxes);
    const auto isNote = [&](const PdfBox& box) { return box.fontSize < noteSize * size; };
    std::vector<bool> moves(boxes.size(), false);
    bool any = false;
    for (std::size_t first = 1; first < boxes.size();) {
        std::size_t end = first;
        while (end < boxes.size() && isNote(boxes[end]))
            ++end;
        if (end == first || isNote(boxes[first - 1])) {
            first = std::max(end, first + 1);
            continue;
        }
        const PdfRect& text = boxes[first - 1].rect;
        const bool under = boxes[first].rect.top >= text.bottom;
        const bool beforeColumn = end < boxes.size() && boxes[end].rect.top < text.top &&
                                  (boxes[end].rect.left >= text.right || boxes[end].rect.right <= text.left);
        if (under && beforeColumn) {
            std::fill(moves.begin() + static_cast<std::ptrdiff_t>(first),
                      moves.begin() + static_cast<std::ptrdiff_t>(end), true);
            any = true;
        }
        first = end;
    }
    if (!any)
        return;
    const std::size_t number = boxes.front().number;
    std::vector<PdfBox> notes;
    std::vector<PdfBox> text;
    for (std::size_t box = 0; box < boxes.size(); ++box)
        (moves[box] ? notes : text).push_back(std::move(boxes[box]));
    // Before the notes at the foot of the last column, which the columns before it come before.
    auto lastNotes = text.end();
    while (lastNotes != text.begin() && isNote(*std::prev(lastNotes)))
        --lastNotes;
    text.insert(lastNotes, std::make_move_iterator(notes.begin()), std::make_move_iterator(notes.end()));
    boxes = std::move(text);
    for (std::size_t box = 0; box < boxes.size(); ++box)
        boxes[box].number = number + box;
}

bool runsOnOverPage(const std::vector<PdfBox>& before, std::size_t last, const std::vector<PdfBox>& after,
                    std::size_t first, bool phrasesBrokenAtSpaces, bool beforeBeginsRagged) {
    // The few lines at the end of the one page's text and at the start of the other's tell.
    constexpr std::size_t boxesToJudge = 16;
    const std::size_t from = last - std::min(last, boxesToJudge);
    thread_local std::vector<Line> endingRoom;
    thread_local std::vector<Line> beginningRoom;
    const std::vector<Line>& ending = linesOf(std::span(before).subspan(from, last + 1 - from), endingRoom);
    const auto starting = std::span(after).subspan(first, std::min(after.size() - first, boxesToJudge));
    const std::vector<Line>& beginning = linesOf(starting, beginningRoom);
    const std::size_t end = ending.size() - 1;
    const std::size_t start = 0;
    const Line& a = ending[end];
    const Line& b = beginning[start];
    const bool resized = std::max(a.fontSize, b.fontSize) > headingSize * std::min(a.fontSize, b.fontSize);
    if (a.rightToLeft != b.rightToLeft || resized || isLabelled(starting, b) ||
        partedByStructure(std::span(before).subspan(from), a, starting, b))
        return false;
    // A page of one line shows no margin of its own: it begins at that of the lines of the page before, where they are
    // justified, two of the few lines above the last ending where it does, as they do where paragraphs of two lines
    // each end short between them. The last may be a paragraph's indented first line, full as it is: the margin is
    // that of the line above it.
    if (beginning.size() == 1 && end >= 2) {
        const auto endsAt = [&](std::size_t line, std::size_t other) {
            return std::abs(ending[line].rect.right - ending[other].rect.right) <= sameMargin(a, a);
        };
        std::size_t sharing = 0;
        for (std::size_t above = end; above-- > 0 && above + linesToMeasure >= end;)
            sharing += endsAt(above, end) ? 1 : 0;
        const Line& above = ending[end - 1];
        return sharing >= 2 && (std::abs(b.rect.left - a.rect.left) <= sameMargin(a, b) ||
                                std::abs(b.rect.left - above.rect.left) <= sameMargin(above, b));
    }
    // Where the page's lines end alike and begin ragged, as right-to-left lines that an office suite sets flush left,
    // the room stands at the last line's start, before the margin where the longest of the lines above it begin: a
    // line that leaves room there for the next page's first word ended its paragraph.
    if (!b.words.empty() && beforeBeginsRagged) {
        double startMargin = a.rect.left;
        for (std::size_t above = 0; above < end; ++above)
            startMargin = std::min(startMargin, ending[above].rect.left);
        return a.rect.left - startMargin <
               roomForFirstWord(before[last], starting[b.firstBox], b, a, phrasesBrokenAtSpaces).width;
    }
    // A last line that ends short only because the next page's first word would not have fitted in the room that it
    // leaves before the longest of the lines above it, as a Chinese letter that the stop after it may not leave, goes
    // on there too.
    double margin = -INFINITY;
    for (std::size_t above = 0; above < end; ++above)
        margin = std::max(margin, ending[above].rect.right);
    const bool full = endsFull(ending, end) ||
                      (!b.words.empty() &&
                       margin - a.rect.right <
                           roomForFirstWord(before[last], starting[b.firstBox], b, a, phrasesBrokenAtSpaces).width);
    return full && beginsAtMargin(beginning, start);
}

PdfParagraphStarts paragraphStarts(const std::vector<PdfBox>& boxes, bool phrasesBrokenAtSpaces) {
    BoxAnswers answers(boxes);
    std::vector<bool> starts(boxes.size(), false);
    thread_local std::vector<Line> lineRoom;
    const std::vector<Line>& lines = linesOf(boxes, lineRoom);
    answers.setLines(lines);
    const Spacing spacing(boxes, lines);
    const double textSize = textSizeOf(boxes);
    std::vector<bool> rowless = looseLines(boxes, lines);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        rowless[line] = rowless[line] || isLabelled(boxes, lines[line]) || holdsDelimitedRows(boxes, lines[line]);
        // A line that ends with the space at which the layout broke it, given for no glyph, goes on with the next
        // within its paragraph: neither is a table's row, however wide the gaps that justification opened in them.
        if (line + 1 < lines.size() && givesBreakSpace(boxes, lines[line]))
            rowless[line] = rowless[line + 1] = true;
    }
    double widestLine = 0;
    PdfRect column = lines.empty() ? PdfRect{} : lines.front().rect;
    for (const Line& line : lines) {
        widestLine = std::max(widestLine, line.rect.width());
        column = column.enclosing(line.rect);
    }
    const std::vector<bool> apart = displayedApart(boxes, lines);
    // The scripts of the letters of each line, and of the lines of the paragraph so far.
    thread_local std::vector<ScriptCounts> scriptRoom;
    std::vector<ScriptCounts>& scripts = scriptRoom;
    if (scripts.capacity() > mostLinesKept)
        std::vector<ScriptCounts>().swap(scripts);
    scripts.resize(lines.size());
    for (std::size_t line = 0; line < lines.size(); ++line) {
        scripts[line].clear();
        for (std::size_t box = lines[line].firstBox; box < lines[line].endBox; ++box)
            scripts[line].add(boxes[box].text);
    }
    // Where the page sets its paragraphs off, by indenting their first lines or by space between them, a line that
    // ends within its sentence, with a comma or a word, ends no paragraph for the room it leaves alone: a typesetter
    // that weighs the breaks of a whole paragraph leaves such room where the lines around it stand out past the
    // margin, which it could not fit them in.
    // So does a line of a script that ends no sentence with a stop of its own, as Thai and Lao, where the layout gives
    // the spaces at which it broke its lines: one that gives none broke inside a phrase, where the layout's dictionary
    // found a word's end, and that dictionary may find the next line's first word longer than Unicode's.
    // Asked only of such a line, as most pages have none.
    std::optional<bool> setOff;
    const auto paragraphsSetOff = [&] {
        if (!setOff) {
            std::size_t count = 0;
            for (std::size_t line = 1; line < lines.size() && count < 2; ++line)
                count += spacing.isSetOff(line) ? 1 : 0;
            setOff = count >= 2;
        }
        return *setOff;
    };
    // A layout that gives the space at which it broke a line, for no glyph, at the line's end tells where a line goes
    // on within its paragraph: where it gives such spaces, a line that ends a sentence without one ended its paragraph
    // there, however little room it left for the next line's first word, and so did a line that ends otherwise, as a
    // title does, where its room would have held that word whole: a line broken without a space, after a hyphen,
    // within a word or between two letters of a script written without spaces, is full but for the piece that did not
    // fit. It may drop the space after a sign that a font of its own draws, as a fallback font draws the stops among
    // Georgian or Hebrew letters: after such a sign only the room tells, and a line that would have held the whole of
    // the next line's first word ended its paragraph, as the layout would have set that word on it otherwise. One such
    // space tells that the layout gives them, as on a page of Korean broken inside its words but once.
    const bool breakSpacesGiven = std::ranges::any_of(boxes, &PdfBox::spaceGivenAtEnd);
    const auto givesBreakSpace = [&](std::size_t line) { return ust::givesBreakSpace(boxes, lines[line]); };
    const auto runsOnUnbroken = [&](std::size_t line) {
        return breakSpacesGiven && runsOnWithoutStop(boxes[lines[line].endBox - 1], boxes[lines[line + 1].firstBox]);
    };
    // An office suite draws the space at which it broke a line within its paragraph at the line's end, where the line
    // has room for it, and tells the same where it draws such spaces at the ends of lines. A space drawn at the right
    // end of a line that reads from the right stands before its first word, and tells nothing.
    const auto drawsBreakSpace = [&](const PdfBox& last) { return !last.rightToLeft && last.spaceDrawnAtEnd; };
    const bool breakSpacesDrawn =
        std::ranges::count_if(lines, [&](const Line& shown) { return drawsBreakSpace(boxes[shown.endBox - 1]); }) >= 2;
    const auto endsUnbroken = [&](std::size_t line, const std::optional<RoomForNextWord>& room) {
        const PdfBox& last = boxes[lines[line].endBox - 1];
        const bool told = (breakSpacesGiven && (last.rightToLeft || !last.spaceDrawnAtEnd)) ||
                          (breakSpacesDrawn && !last.rightToLeft && !last.spaceDrawnAtEnd && room && room->heldSpace);
        return told && line + 1 < lines.size() && !last.spaceGivenAtEnd && last.end == PdfBox::End::Plain &&
               ((!last.endsInAnotherFont && mayEndParagraph(last)) || (room && room->heldWhole));
    };
    ScriptCounts paragraphScripts;
    // While lines go on with an item of a list, where they go on.
    bool inItem = false;
    ItemMargin itemMargin{};
    bool justBroke = false;
    bool underHead = false;
    // Whether the line before ends a sentence or leaves room for the first word of the line after it, and whether it
    // is an item's line that does so.
    bool roomLeftAbove = false;
    bool itemRoomLeftAbove = false;
    // The line under the last formula displayed within its sentence.
    std::size_t withinSentence = lines.size();
    // The line under a formula that its sentence runs into, which steps down from it as far as space set under a
    // display: a sentence of its own begins there.
    std::size_t apartUnder = lines.size();
    // Whether the line above is a formula displayed within an item's sentence: the item's margin does not tell whether
    // that sentence goes on under it.
    bool underItemDisplay = false;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        // A formula displayed within a sentence goes on with it, and so does the line under it.
        const DisplayInSentence inSentence = displayWithinSentence(boxes, lines, starts, line, column.right);
        if (inSentence.lineUnder)
            withinSentence = *inSentence.lineUnder;
        else if (inSentence.mayGoOnUnder && !setBold(boxes, lines[*inSentence.mayGoOnUnder])) {
            const bool wider = spacing.hasWiderGap(*inSentence.mayGoOnUnder, true);
            if (!wider || awaitsName(boxes[lines[line - 1].endBox - 1]))
                withinSentence = *inSentence.mayGoOnUnder;
            else
                apartUnder = *inSentence.mayGoOnUnder;
        }
        const bool throughDisplay = inSentence.leadRunsIn || line == withinSentence;
        const std::optional<ItemMargin> item = itemMarginOf(boxes, lines, line, inItem, textSize);
        // An item's sentence goes on through the formula that it leads into, displayed off the item's margin, and
        // under it.
        const bool continuesItem = !item && inItem && (itemMargin.holds(lines[line]) || throughDisplay);
        // A head run in at the item's margin, as a proof's "Beweis:", may hang the lines of its sentence from a margin
        // of their own: its sentence goes on there, as a block of its own within the item.
        const bool hangsFromHead = !item && inItem && hangsFromRunInHead(boxes, lines, line, itemMargin);
        const bool inCell = goesOnInCell(lines, line);
        const bool structured = !inCell && !hangsFromHead &&
                                (item || (inItem && !continuesItem) || isRow(lines, rowless, line) ||
                                 (line > 0 && isRow(lines, rowless, line - 1)));
        // A line atop a column, followed by a wider gap, is a heading of the column's, but where it finishes the
        // sentence of the line before.
        const bool finishes = line > 0 && !mayEndParagraph(boxes[lines[line - 1].endBox - 1]) &&
                              mayEndParagraph(boxes[lines[line].endBox - 1]);
        const bool runsOn = !structured && runsOnFromColumn(boxes, lines, line, phrasesBrokenAtSpaces) &&
                            (!spacing.hasWiderGap(line + 1) || finishes);
        // A paragraph reads in one direction: a line that reads the other way from the one before it, as an English
        // line among Hebrew ones does, begins a paragraph of its own; so does one that runs another way across the
        // page, as a running head upright beside a text turned a quarter does, and the line after it.
        const bool turns = line > 0 && (lines[line].rightToLeft != lines[line - 1].rightToLeft ||
                                        lines[line].rotation != lines[line - 1].rotation);
        // Nor does a line mostly in another script than the paragraph's lines so far go on after a sentence's end, as
        // a paragraph in Arabic after one in Hebrew whose last line is full; but for a quotation set on lines of its
        // own.
        const bool changesScript = line > 0 && mayEndParagraph(boxes[lines[line - 1].endBox - 1]) &&
                                   goesOnInAnotherScript(paragraphScripts.main(), scripts[line].main()) &&
                                   !isQuotedWithin(boxes, lines, scripts, line, paragraphScripts.main());
        // Nor does it change its size: a heading set larger than its text, or a footnote smaller, is a text of its own.
        // A line that holds a formula set larger than its words, as an office suite sets its formula objects, may seem
        // larger: it goes on in lower case with the sentence of a line above as wide as the page's widest, within a
        // line's reach of it, as a note at the column's foot does not.
        const auto goesOnClose = [&] {
            return lines[line - 1].rect.width() >= widestLine - sameMargin(lines[line - 1], lines[line]) &&
                   !spacing.isBeyondReach(line) &&
                   goesOnInSentence(boxes[lines[line - 1].endBox - 1], boxes[lines[line].firstBox]);
        };
        const bool resized = line > 0 &&
                             std::max(lines[line].fontSize, lines[line - 1].fontSize) >
                                 headingSize * std::min(lines[line].fontSize, lines[line - 1].fontSize) &&
                             !goesOnClose();
        // The second line of a heading that hangs after its number, set as large as the first, goes on with it.
        const bool hangsInHeading =
            line > 0 && !resized && lines[line - 1].fontSize > headingSize * textSize &&
            lines[line].rect.left - lines[line - 1].rect.left > sameMargin(lines[line], lines[line - 1]);
        // Neither an indent nor where it stands against the line before sets off a line whose start is uncertain.
        const bool startUncertain =
            line > 0 && startsUncertainlyAfter(boxes[lines[line - 1].endBox - 1], boxes[lines[line].firstBox]);
        // A head on a line of its own begins the paragraph of the block under it, after a sentence's end or under a
        // formula displayed at the end of the paragraph before, and that block goes on with it.
        const bool head = !structured && headsIndentedBlock(boxes, lines, line);
        const bool afterSentence = line > 0 && mayEndParagraph(boxes[lines[line - 1].endBox - 1]);
        const bool underDisplay = head && line > 0 && isDisplayedAbove(lines, line, column);

        // A line in lower case under a line of a formula's tall symbols that ends no sentence goes on with the
        // formula's sentence, however short the formula's line ends and far below it the line stands; so does one
        // under the last of what a formula's tall delimiters enclose, as pdfTeX boxes a closing bracket at the top of
        // the ink that it hangs down a matrix's rows, a line of its own to the page.
        const bool afterFormula = line > 0 &&
                                  (spacing.stretched(line - 1) || beginsWithRelation(boxes[lines[line - 1].firstBox]) ||
                                   boxes[lines[line - 1].endBox - 1].withinDelimiters) &&
                                  !mayEndParagraph(boxes[lines[line - 1].endBox - 1]) &&
                                  beginsInLowerCase(boxes[lines[line].firstBox]);
        // Nor does a step of a chain of equations, which begins with its relation under the line above, but where it
        // steps down from that line as far as the page's paragraphs do and its relation stands under none above: the
        // foot of a line of matrices and fractions, where most of its letters stand, may be that of their top rows.
        // The line above may hold what stands within the tall delimiters of the step before, or after them, beside
        // that step's start: then only a relation that stands under one of the lines above tells.
        const bool underDelimited = line > 0 && boxes[lines[line - 1].firstBox].withinDelimiters;
        const bool nextStep = line > 0 && (standsUnder(lines, line - 1) || underDelimited) &&
                              !mayEndParagraph(boxes[lines[line - 1].endBox - 1]) &&
                              beginsWithRelation(boxes[lines[line].firstBox]) &&
                              (relationStandsUnderRelation(boxes, lines, line) ||
                               (!underDelimited && !spacing.stepsDownFullyAsParagraphs(line)));
        // A formula whose limits stand over and under its operator is displayed on a line of its own, but for one
        // within the sentence that leads into it, as the sum that "Dann heißt" defines, whose limits make it three
        // rows and one formula.
        const bool display =
            !throughDisplay && (isDisplayed(boxes, lines[line]) || (line > 0 && isDisplayed(boxes, lines[line - 1])));
        // A step begun with its relation back at the margin under a formula displayed apart is no second line of a
        // paragraph that the formula begins, however far in the formula stands: it is a sentence of its own.
        const bool secondLine = isSecondLine(boxes, lines, starts, line, phrasesBrokenAtSpaces) &&
                                !(apart[line - 1] && beginsWithRelation(boxes[lines[line].firstBox]));
        // Under a line that the layout broke at a space that it gives, the line goes on, however far apart their ends
        // stand, as they do under a paragraph's indented first line: only an indent or a wider gap sets it off.
        const bool afterBreakSpace = line > 0 && givesBreakSpace(line - 1);
        // A figure's labels, short lines, go on with no line of text that stands beyond a line's reach below them, as
        // a paragraph may go on past a picture set between its lines. A piece of a formula's tall delimiters, set on a
        // line of its own beside what they enclose, is none.
        const bool underLabel =
            line > 0 && !boxes[lines[line - 1].firstBox].withinDelimiters && spacing.isBeyondReach(line) &&
            shortLine * lines[line - 1].rect.width() < column.width() && 2 * lines[line].rect.width() >= column.width();
        // A sentence that begins under a formula displayed apart, as a proof's head at the margin does, begins a text:
        // the formula's line shows no margin that it could begin at.
        // So does one under a step begun with its relation at the sentence's margin, a formula alone, which ends with
        // its line what follows from the formula above.
        const bool afterStep =
            line > 0 && beginsWithRelation(boxes[lines[line - 1].firstBox]) &&
            holdsFormulaAlone(boxes, lines[line - 1]) &&
            std::abs(lines[line - 1].rect.left - lines[line].rect.left) <= sameMargin(lines[line - 1], lines[line]);
        const bool afterDisplayed = line > 0 && (apart[line - 1] || afterStep) &&
                                    beginsWithCapitalWord(boxes[lines[line].firstBox]) &&
                                    !runsOnPastDisplay(boxes, lines, apart, line);
        // A sentence back at the margin after the last of the block set in above it begins a text.
        const bool afterBlock =
            !structured && endsBlockSetIn(boxes, lines, line, phrasesBrokenAtSpaces, spacing.stepsDownFurther(line));
        // Where the file ties its text to the blocks of its structure, a line that begins a block of its own begins a
        // paragraph, whatever room the line before it left: a line that ends a sentence before a word too long for
        // its room shows no end.
        const bool newBlock = line > 0 && partedByStructure(boxes, lines[line - 1], boxes, lines[line]);
        // A head set bold begins a text: one run in before its sentence wherever it stands, one on a line of its own
        // after a sentence's end, but for the next line of a head of more lines.
        const bool boldHead =
            line > 0 && (beginsWithRunInHead(boxes[lines[line].firstBox]) ||
                         (afterSentence && setBold(boxes, lines[line]) && !setBold(boxes, lines[line - 1])));
        // A head set bold on a line of its own ends with its line over a formula alone on the next, displayed under
        // it: no sentence that the head runs into.
        const bool overFormula = line > 0 && starts[lines[line - 1].firstBox] && setBold(boxes, lines[line - 1]) &&
                                 holdsFormulaAlone(boxes, lines[line]);
        // Under a line that ends a sentence, or ends short of its margin with room for this one's first word, a
        // sentence begun with a word of the text begins a paragraph where their feet step down as far apart as those
        // of the page's paragraphs, however close the boxes of a formula's symbols bring the two: as under a claim
        // "W ⊆ T" on a line of its own, or a line that ends with a colon before a new sentence, also where an item's
        // text goes on under its number. A line broken by hand within its paragraph steps down as its paragraph's
        // lines do, and one that goes on with its sentence after space set by hand begins with a formula, a relation
        // or a word in lower case.
        const bool steppedApart = line > 0 && roomLeftAbove && beginsWithCapitalWord(boxes[lines[line].firstBox]) &&
                                  spacing.stepsDownAsParagraphs(line);
        // A paragraph's indented first line that leads into a formula displayed under it begins a text after a
        // sentence's end: the line under the formula, back at the margin, shows the indent that the formula hides.
        const bool leadIndented = afterSentence && leadsIndentedIntoDisplay(boxes, lines, line);
        // Under a formula displayed within an item's sentence, a sentence begun with a word of the text, where the
        // item's sentence does not go on, begins a text, as one does under a paragraph's display.
        const bool afterItemDisplay =
            underItemDisplay && !throughDisplay && beginsWithCapitalWord(boxes[lines[line].firstBox]);
        // An item of several paragraphs parts them by less space than its items, and sets none of them in: within an
        // item, under a line that leaves room for the next one's first word, a sentence begun with a word of the text
        // begins a paragraph where its foot steps down further than the page's lines do.
        const bool itemParagraph = continuesItem && !throughDisplay && itemRoomLeftAbove &&
                                   beginsWithCapitalWord(boxes[lines[line].firstBox]) && spacing.stepsDownFurther(line);
        bool begins = false;
        if (itemParagraph || inSentence.apartFromLead || afterItemDisplay || line == apartUnder || structured ||
            turns || changesScript || resized || display || underLabel || afterDisplayed || afterBlock || newBlock ||
            boldHead || overFormula || steppedApart || leadIndented || (head && (afterSentence || underDisplay)))
            begins = true;
        else if (hangsInHeading || (continuesItem && !throughDisplay) || underHead)
            begins = spacing.hasWiderGap(line);
        else if (inCell || hangsFromHead || runsOn || afterFormula || nextStep || throughDisplay ||
                 goesOnWithSentence(boxes, lines, line, widestLine, phrasesBrokenAtSpaces,
                                    line > 0 && starts[lines[line - 1].firstBox]))
            begins = false;
        else
            begins =
                justBroke || (startUncertain ? spacing.hasWiderGap(line)
                                             : (!secondLine && !afterBreakSpace && spacing.beginsParagraph(line)) ||
                                                   spacing.isSetOff(line));
        // Where the file ties both lines to one and the same block, they are one paragraph, however short the line
        // above ends, as where a long compound did not fit its room, however far apart they stand, and though a line
        // of a quotation in another language reads the other way.
        if (begins && line > 0 && joinedByStructure(boxes, lines[line - 1], lines[line]))
            begins = false;
        // A full line is far from a first line that stands out, not short itself.
        const bool full =
            secondLine && line + 1 < lines.size() &&
            std::abs(lines[line].rect.right - lines[line + 1].rect.right) <= sameMargin(lines[line], lines[line + 1]);
        // Where the page has lines enough to tell its margin, a line that ends short ends its paragraph however close
        // the lines stand, as in a script of long words; on a page of any size, where the line under it shows its
        // room, as it does under a page's first lines, which no line above shows the margin of. So a line that begins
        // a paragraph ends it too, as one of a line does, but not where only the margin tells, as of a display's first
        // line: but for a line that ends its sentence on a page of lines enough to tell the margin, as a paragraph of
        // one line does, under which the next line does not go on with that sentence in lower case, as it does after
        // a quotation set on a line of its own.
        const std::optional<RoomForNextWord> room =
            leavesRoomForNextWord(boxes, lines, line, phrasesBrokenAtSpaces, spacing.startsRagged());
        // Where the room after the line is unknown, it is taken to hold the word.
        const bool roomForNextWord = !room || room->left || room->shortOfJustified;
        // A justified column shows a paragraph's last line by its end on a page of any size, the line of a paragraph of
        // one line too.
        const bool endsShort = room && ((lines.size() >= fewestLinesToJudge && roomForNextWord) || room->shownBelow ||
                                        room->shortOfJustified);
        // Where the layout gives the space at which it broke a line within its paragraph, a line that gives one goes
        // on, whatever room it seems to leave: the width of a space or of a word, as the file's glyphs show them, may
        // fall short of that with which the layout measured the line.
        const bool endsByRoom =
            !givesBreakSpace(line) &&
            (begins ? room && (room->shownBelow ||
                               ((room->shortOfJustified || (lines.size() >= fewestLinesToJudge && room->left &&
                                                            mayEndWithLackingSign(boxes[lines[line].endBox - 1]))) &&
                                !beginsInLowerCase(boxes[lines[line + 1].firstBox])))
                    : (spacing.isFarFromPrevious(line) ? roomForNextWord : endsShort));
        const bool endsItsOwn =
            endsUnbroken(line, room) ||
            (endsByRoom && !(line + 1 < lines.size() &&
                             (goesOnInSentence(boxes[lines[line].endBox - 1], boxes[lines[line + 1].firstBox]) ||
                              runsOnUnbroken(line)) &&
                             paragraphsSetOff()));
        justBroke = !continuesItem && !full && !runsOn && !head && endsItsOwn;
        roomLeftAbove = (room && room->left) || mayEndParagraph(boxes[lines[line].endBox - 1]);
        // The items around an item's line, each short of the margin, show no margin of their own: the room that the
        // whole of the next line's first word takes tells.
        itemRoomLeftAbove = (item || continuesItem) && ((room && room->heldWhole) || roomLeftAbove);
        underHead = head;
        underItemDisplay = continuesItem && inSentence.leadRunsIn;
        if (item)
            itemMargin = *item;
        inItem = item || continuesItem;
        starts[lines[line].firstBox] = begins || line == 0;
        if (begins)
            paragraphScripts = {};
        paragraphScripts.add(scripts[line]);
    }
    // What stands within a formula's tall delimiters reads on in its formula's text.
    for (std::size_t box = 0; box < boxes.size(); ++box)
        starts[box] = starts[box] && !boxes[box].withinDelimiters;
    return {std::move(starts), spacing.startsRagged()};
}

} // namespace ust
