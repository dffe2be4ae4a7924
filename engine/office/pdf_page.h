/// The text of a PDF page: boxes that lie on its lines, grouped into paragraphs. It is made at load and never changed.
#pragma once

#include "platform/pdf_file.h"

#include <span>

namespace ust {

using platform::PdfRect;

struct PdfLine;

/// The smallest that holds both.
PdfRect enclosing(const PdfRect& a, const PdfRect& b);

/// The rectangle in the frame of a line that runs `rotation` quarter turns clockwise on the page: turned so that the
/// line runs level from the left and the next line stands below it, as the next line of vertical Japanese stands to
/// its left.
PdfRect inLineFrame(const PdfRect& rect, int rotation);

struct PdfBox {
    /// How its text ends, where a word may be cut at the end of its line.
    enum class End : std::uint8_t {
        Plain,
        /// A hyphen after a letter.
        Hyphen,
        /// A hyphen that the producer marks as one it put at the end of the line, after a letter.
        SoftHyphen,
    };

    /// A stretch without spaces.
    struct Word {
        /// In characters from the start of the box's text.
        std::uint32_t offset;
        float left;
        float right;
        /// How much wider it stands than its letters: the gaps between them, as justification opens them in a word
        /// alone on its line.
        float spread = 0;
        /// Whether a font of mathematics alone draws some of it and every letter of it, as TeX's math italic draws a
        /// formula's letters, which its text map gives as plain ones.
        bool mathematical = false;
    };

    std::string id() const { return "b" + std::to_string(number); }
    /// Of its text in its paragraph's, in characters.
    std::uint32_t lengthInParagraph() const { return cut ? length - 1 : length; }

    /// From 1, through the whole file.
    std::size_t number = 0;
    PdfRect rect;
    /// Of most of the words of its line, in points: the measure of its tolerances.
    double fontSize = 0;
    /// How far the marks of its letters reach above and below the letters, within `rect`, in points: a line whose
    /// marks stand tall is set further from the lines around it, and is no further from them for that.
    float marksAbove = 0;
    float marksBelow = 0;
    /// How far above the bottom of `rect` the foot that most of its letters share stands, in points: the level of its
    /// line, where the letters of a word stand at several heights, as Nastaliq steps its words down to the last.
    float commonFootAbove = 0;
    /// Where the file embeds the programs of the fonts of all its glyphs: how far below the top of `rect` the ink of
    /// its glyphs begins, and how far above its bottom it ends, in points, negative where the ink reaches past it. A
    /// typesetter pushes a line down for the tall glyphs of its own or of the line before, which leaves the boxes of
    /// their glyphs, from the font's ascent to its descent, further apart than their ink.
    bool inked = false;
    float inkBelowTop = 0;
    float inkAboveBottom = 0;
    std::string text;
    /// Of the text, in characters.
    std::uint32_t length = 0;
    /// How many characters of the text, from its start, a bold font draws, as it draws a head run in before its
    /// sentence, and the spaces between them.
    std::uint32_t boldLength = 0;
    /// Never empty.
    std::vector<Word> words;
    /// Where the text begins in its paragraph's, in characters.
    std::uint32_t paragraphOffset = 0;
    End end = End::Plain;
    /// Of its line, in quarter turns clockwise in the page's own frame: a running head that stands upright beside a
    /// text turned a quarter runs another way than the text.
    std::uint8_t rotation = 0;
    /// Whether its text begins with a sign that marks an item of a list.
    bool bulleted = false;
    /// Whether its line reads from the right, so that its paragraph's lines begin at their right ends.
    bool rightToLeft = false;
    /// Whether the words of its line stand on one baseline, as the reading gives it: the feet of their letters' boxes
    /// then differ only where their fonts do, as a Latin font's beside an Arabic one's.
    bool oneBaseline = false;
    /// Whether its last word goes on at the start of the next box of its paragraph, cut after a hyphen at the end of
    /// the line: the paragraph's text leaves out the space after it. The box's own text keeps it as the page shows it.
    bool joinsNext = false;
    /// Whether the hyphen is the producer's, not the word's own: the paragraph's text leaves it out too.
    bool cut = false;
    /// Whether the file draws a space after the end of its line.
    bool spaceDrawnAtEnd = false;
    /// Whether the file gives a space for no glyph at the end of its line, where it is read to, as a layout may give
    /// the space at which it broke the line within its paragraph.
    bool spaceGivenAtEnd = false;
    /// Whether another font draws its last character than the one before it, or the first of the signs that end it,
    /// as a fallback font may draw a stop, or a quotation mark and a stop.
    bool endsInAnotherFont = false;
    /// Whether its line begins a paragraph that reads from the left as a whole, though it holds right-to-left words.
    bool beginsFromTheLeft = false;
    /// Whether its line ends where a space stood that the file does not draw, as a line of Korean that left room at
    /// its end for the next line's first syllable does, or one of Thai or its kin that left room for the next line's
    /// first phrase.
    bool endsAtSpace = false;
    /// Whether it holds a big operator with its limits stacked over and under it, as a formula is set on a line of its
    /// own: in a line of text the limits stand beside the operator.
    bool displayed = false;
    /// Whether its line stands within a formula's tall delimiters, or goes on after them, level with what they
    /// enclose: it begins no paragraph.
    bool withinDelimiters = false;
    /// How far the ink of its last glyph reaches past that glyph's advance, in points, as the top of an italic capital
    /// leans out past it; 0 where the file tells no ink.
    float inkPastEnd = 0;
    /// Whether its last glyph is a script raised after the letter before it, as an exponent is.
    bool endsRaised = false;
    /// Whether that script stands right after its letter or bracket, not set apart before what it is raised for, as
    /// a mass number before its element is.
    bool endsInExponent = false;
    /// The blocks of the document's structure that the file ties its first and its last character to, of those that it
    /// ties to any: -1 where it ties none.
    std::int32_t firstBlock = -1;
    std::int32_t lastBlock = -1;
};

/// Whether the upright run stands on the line under the box's: it begins where the box begins, as the next line does at
/// its margin, and the foot that most of its letters share lies further below the box's than a font size.
/// Where the file gives a word of that line in a fallback font a taller box than the line's, as a Chinese word among
/// English ones, the word reaches up into the line above and seems level with it.
bool standsOnLineBelow(const PdfBox& box, const PdfBox& run);

/// Whether the next box begins with a fraction's denominator under the numerator that ends the box, read after its
/// slash without a space, where the page's lines took the numerator for one with the words before it, and the
/// denominator for one with the words after it, as on a line set close under another.
bool beginsUnderNumerator(const PdfBox& box, const PdfBox& next);

/// A run of a page's boxes, which may be empty: a paragraph, or the part of one that a page holds.
struct PdfParagraph {
    std::string id() const { return "par_" + std::to_string(number); }

    /// From 0, through the whole file, in the order in which paragraphs begin. The parts of one share it.
    std::size_t number = 0;
    std::size_t firstBox = 0;
    std::size_t endBox = 0;
    /// Whether it goes on with the paragraph that the text of the page before ends with, whose text holds its own.
    bool continued = false;
    /// The id of the document's text that was made for it.
    std::string textId;
};

struct PdfPage {
    std::string id() const { return "p" + std::to_string(index); }
    /// Of the part that the page holds: a space before the text of each box, but where a box goes on with the word at
    /// the end of the one before.
    std::string textOf(const PdfParagraph& paragraph) const;

    /// In the file, where a page before it may have been unreadable.
    int index = 0;
    double width = 0;
    double height = 0;
    std::string label;
    std::vector<PdfBox> boxes;
    /// Never empty.
    std::vector<PdfParagraph> paragraphs;
    /// Whether its producer broke its lines of Thai, Lao, Khmer or Myanmar only at their spaces, so that each such
    /// line ends where a space stood.
    bool phrasesBrokenAtSpaces = false;
    /// Whether its producer broke its lines of Korean only at their spaces, never inside a word.
    bool hangulBrokenAtSpaces = false;
    /// Whether its producer gives, for no glyph, the space at which it broke a line within its paragraph: one that
    /// does gives one at every such break, so that a line of a paragraph that ends without one ends inside a word, or
    /// between two letters of a script written without spaces. One such space tells it.
    bool breakSpacesGiven = false;
    /// Whether its lines end alike and begin ragged, as its paragraphs were found: the room that its last line leaves
    /// for the next page's first word stands at that line's start.
    bool linesBeginRagged = false;
};

/// A paragraph's boxes on one page.
struct PdfParagraphPart {
    std::size_t page;
    const PdfParagraph* paragraph;
};

/// The parts of the paragraph that begins on the page `page` of the document's, from there over the pages that it runs
/// on to.
std::vector<PdfParagraphPart> partsOf(const std::vector<PdfPage>& pages, std::size_t page,
                                      const PdfParagraph& paragraph);

/// Of the whole paragraph: the texts of its parts, where a word cut at the end of a page goes on without a space.
std::string textOf(const std::vector<PdfPage>& pages, std::span<const PdfParagraphPart> parts);

/// Where the text of each box begins in its paragraph's, over its parts, once it is known which words are cut.
void placeBoxes(std::vector<PdfPage>& pages);

/// Turns the pages of one file, given in order, into boxes and paragraphs. Each page is read in its own frame, where
/// its lines run level across it from the left, and stays there until the passes over the ends of pages have read it
/// too; only then are its boxes turned to where the page shows them.
class PdfPageBuilder {
public:
    PdfPageBuilder();
    ~PdfPageBuilder();

    /// Reads the file's next page.
    void add(int index, platform::PdfPageText text);
    /// The pages added, in their order, each paragraph that runs on over a page's end marked as it goes on.
    std::vector<PdfPage> finish();
    /// A page alone, without the pages around it.
    PdfPage build(int index, platform::PdfPageText text);

private:
    /// How a page stands as it is shown, against its own frame.
    struct Frame;

    PdfPage read(int index, platform::PdfPageText text, Frame& frame);
    void addRun(PdfPage& page, const std::vector<platform::PdfCharacter>& run, const PdfLine& line, bool rightToLeft);

    /// Of the pages added, in their own frames.
    std::vector<PdfPage> pages_;
    std::vector<Frame> frames_;

    /// The characters of the line being read, kept from line to line.
    std::vector<platform::PdfCharacter> run_;
    /// Of the page being read.
    std::vector<PdfRect> unseenSpaces_;
    /// The page's level rules, from its top.
    std::vector<PdfRect> levelRules_;
    std::size_t boxCount_ = 0;
    std::size_t paragraphCount_ = 0;
};

} // namespace ust
