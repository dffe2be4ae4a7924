/// The lines of a PDF page, made of the words that the file draws, each line with its words in the order in which they
/// stand along it. Made once for each page, on the thread that reads the file.
#pragma once

#include "foundation/room_pool.h"
#include "platform/pdf_file.h"

namespace ust {

/// A word of a line.
struct PdfLineWord {
    /// In the order in which the file draws them, which within a word is mostly that in which they are read.
    std::vector<platform::PdfCharacter> characters;
    /// In points.
    double fontSize = 0;
    /// As the line's, in quarter turns clockwise.
    int rotation = 0;
    /// Its place among the line's words in the order in which the file draws them. Most producers draw a line as it
    /// is read, a right-to-left one from its right end, though they may draw the letters of each word from the left.
    std::size_t drawn = 0;
    /// Whether the file draws a space between it and the next word along the line.
    bool spaceDrawn = false;
    /// Whether the file draws a glyph that stands for no text between it and the next word, as the stretch that
    /// justification puts inside an Arabic word is.
    bool stretched = false;
    /// Whether the file draws any glyph that stands for no text in the gap between it and the next word.
    bool textlessBetween = false;
    /// Whether a space parts it from the next word along the line: one that the file draws, or a gap as wide as
    /// Poppler's own measure of one.
    bool spaceAfter = false;
    /// Whether a glyph that the file draws reaches across the gap between it and the next word, as the glyph of a
    /// cluster may reach past the boxes that Poppler gives its letters: there is no gap.
    bool glyphAcross = false;
    /// Of a word of a fraction's numerator or denominator set in a line of text, how wide the spaces that the file
    /// draws on that line are, in points; 0 elsewhere.
    float spaceOfText = 0;
};

/// The smallest rectangle that holds its characters.
platform::PdfRect extentOf(const platform::PdfWord& word);
platform::PdfRect extentOf(const PdfLineWord& word);

/// Whether the glyph's ink reaches past its box by more than half the font size, as that of a big delimiter does,
/// which TeX hangs from its box down the height of what it encloses.
bool hangsFromBox(const platform::PdfCharacter& glyph, double size);
/// As `extentOf`, but reaching as far as the ink of such a delimiter that the word begins with.
platform::PdfRect inkedExtentOf(const PdfLineWord& word);

/// As a part of the font size, how wide the gap between two cells of a table's row is at least, where the file draws
/// no space in it: far wider than any stretch of a justified Arabic word leaves open, or than Nastaliq sets the pieces
/// of a word apart.
inline constexpr double cellGap = 1.5;

/// Which way a line is read, where something tells it.
enum class LineDirection { Unknown, FromTheLeft, FromTheRight };

struct PdfLine {
    /// In the order in which they stand along it.
    std::vector<PdfLineWord> words;
    /// Which way its paragraph reads, as the lines of the paragraph tell where the line alone may not.
    LineDirection paragraph = LineDirection::Unknown;
    /// Whether it is the first line of a paragraph that reads from the left as a whole, as the first strong letter of
    /// a paragraph sets its direction where the producer gives it none: one whose text begins with Latin words in
    /// brackets, though right-to-left words fill the rest of it.
    bool beginsFromTheLeft = false;
    /// Whether the file draws a space after its last word, as a producer that breaks a line at a space may.
    bool spaceDrawnAtEnd = false;
    /// Whether the file draws a space before its first word, as a producer may draw the space at which it broke a line
    /// that reads from the right at its left end.
    bool spaceDrawnAtStart = false;
    /// Whether the file draws spaces on its page, as some producers draw every space: a line of one word draws none.
    bool spacesDrawnOnPage = false;
    /// Whether a line of its page, drawing no spaces, opens the breaks between the words of a script that parts only
    /// its phrases with spaces, each alike and narrower than its spaces by a word space at least, as TeX stretches
    /// them.
    bool breaksOpenedOnPage = false;
    /// Whether its words, but marks alone, stand on one baseline, as the reading gives it: Nastaliq sets each word of a
    /// line on a slope of its own, other styles of Arabic script set them level.
    bool oneBaseline = false;
    /// Of a row of a table whose rows beside it show its columns, the words that begin its cells, but the first, in the
    /// order in which they stand: the row reads in its paragraph's direction from cell to cell, each cell's words in
    /// their own.
    std::vector<std::size_t> cellStarts;
    /// Whether it reads on from the line before it, in the same run of text, wherever it stands: the limits of a big
    /// operator and the rest of its formula go on from the operator.
    bool goesOnFromLineBefore = false;
    /// Whether it runs down the page of upright glyphs set one below the other, as vertical Japanese is, or a
    /// fraction's numerator over its denominator where nothing stands beside them: no line of turned glyphs.
    bool upright = false;
    /// Whether it stands within a formula's tall delimiters, as a row of a matrix does, or goes on after them level
    /// with what they enclose: it reads on in the formula's text, wherever it stands.
    bool withinDelimiters = false;
    /// Of such a line, whether it goes on with a formula in a line of text, as the scripts beside a sum in a sentence
    /// do: the formula is not displayed.
    bool inText = false;
};

/// In the order in which the file draws them. A large first letter beside the first lines of its paragraph begins the
/// first word of the line beside it. Each line tells which way its paragraph reads, where its paragraph tells it.
/// `spaces` and `textless` are where the file draws its spaces and its glyphs without text, `advances` the advances of
/// its other glyphs.
std::vector<PdfLine> linesOf(std::vector<platform::PdfWord> drawn, std::vector<platform::PdfRect> spaces,
                             std::vector<platform::PdfRect> textless, std::vector<platform::PdfRect> advances = {},
                             std::vector<platform::PdfRect> textlessInk = {});

/// The room that the words of the lines read took, given back for the lines of the next page to take: as many lines
/// as a page holds, each of as many words as a line holds.
using LineWordRooms = RoomPool<PdfLineWord, 1024, 1024>;

} // namespace ust
