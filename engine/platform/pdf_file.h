/// A PDF file, read through Poppler. One thread at a time.
///
/// Lengths are in points from the top left corner of the page as it is shown: cropped, and turned as it asks.
#pragma once

#include "foundation/room_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class PDFDoc;

namespace lq {
class BookFile;
}

namespace ust::platform {

struct PdfRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    /// Halfway from its top to its bottom.
    double middle() const { return (top + bottom) / 2; }
    /// Where it starts and ends along a line turned by `rotation` quarter turns, growing in the line's direction.
    double startAlong(int rotation) const {
        return rotation == 1 ? top : rotation == 2 ? -right : rotation == 3 ? -bottom : left;
    }
    double endAlong(int rotation) const {
        return rotation == 1 ? bottom : rotation == 2 ? -left : rotation == 3 ? -top : right;
    }
    /// Starts it as far back along a line turned by `rotation` quarter turns as `start`, where that lies before it.
    void reachBackTo(const PdfRect& start, int rotation) {
        if (rotation == 1)
            top = std::min(top, start.top);
        else if (rotation == 2)
            right = std::max(right, start.right);
        else if (rotation == 3)
            bottom = std::max(bottom, start.bottom);
        else
            left = std::min(left, start.left);
    }
    /// Lengthens it along a line turned by `rotation` quarter turns as far as `reach`, where that lies past its end.
    void reachOnTo(const PdfRect& reach, int rotation) {
        if (rotation == 1)
            bottom = std::max(bottom, reach.bottom);
        else if (rotation == 2)
            left = std::min(left, reach.left);
        else if (rotation == 3)
            top = std::min(top, reach.top);
        else
            right = std::max(right, reach.right);
    }
    /// The smallest rectangle that holds both.
    PdfRect enclosing(const PdfRect& other) const {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    bool operator==(const PdfRect&) const = default;
};

/// A small shape that the page draws.
struct PdfDot {
    enum class Shape : std::uint8_t {
        /// Filled, with curves, as a disc is.
        Disc,
        /// Filled, of straight edges.
        Square,
        /// Its outline drawn alone, as a ring's.
        Ring,
    };

    PdfRect extent;
    Shape shape = Shape::Disc;
};

struct PdfCharacter {
    static constexpr std::int16_t noInk = INT16_MIN;
    /// How many of the units that the ink's place is kept in make a point.
    static constexpr double inkUnits = 64;

    char32_t code;
    /// Where the file embeds the font's program: how far below the top of the box the glyph's ink begins and how far
    /// above its bottom it ends, across its line as the glyph stands, negative where the ink reaches past the box,
    /// which reaches from the font's ascent to its descent whatever the glyph draws; in 64ths of a point, in the room
    /// that the code leaves before the box. The same for each letter of a glyph of several. `noInk` where the file
    /// tells no ink.
    std::int16_t inkBelowTop = noInk;
    std::int16_t inkAboveBottom = noInk;
    PdfRect box;
    /// Whether it is a further letter of the glyph that gives the character before it, as a ligature stands for
    /// several letters. The letters of a glyph come in the order in which the file gives them, which is that in which
    /// they are read.
    bool continuesGlyph = false;
    /// Whether the font that draws it is one of mathematics alone, as TeX's fonts of math letters, symbols and big
    /// operators are: their text maps give an italic letter as a plain one, and an integral as "R".
    bool mathematical = false;
    /// Whether another font draws it than the character drawn before it, as a fallback font draws a sign that the
    /// font of the letters around it lacks.
    bool inAnotherFont = false;
    /// Whether the font that draws it is a bold one, as a head run in before its sentence may be set. It takes room
    /// that the flags above leave.
    bool bold = false;
    /// The block of the document's structure, as a paragraph, a heading, an item of a list or a cell of a table, that
    /// the file ties the character to, numbered through the whole file; -1 where the file ties it to none.
    std::int32_t block = -1;
    /// Where the file embeds the font's program: how far past the end of the box along its line the ink of the glyph
    /// that gives it reaches, as the tail of a Nastaliq yeh barree reaches back under the letters drawn before it; in
    /// 64ths of a point, 0 where it reaches no further or the file tells no ink.
    std::int16_t inkPastEnd = 0;

    bool inked() const { return inkBelowTop != noInk; }
    /// In points.
    double inkBelowTopPoints() const { return inkBelowTop / inkUnits; }
    double inkAboveBottomPoints() const { return inkAboveBottom / inkUnits; }
    double inkPastEndPoints() const { return inkPastEnd / inkUnits; }
    /// Notes the ink's place, in points, within the range that it is kept in.
    void setInk(double belowTop, double aboveBottom) {
        const auto kept = [](double points) {
            return static_cast<std::int16_t>(std::clamp(std::round(points * inkUnits), -32767.0, 32767.0));
        };
        inkBelowTop = kept(belowTop);
        inkAboveBottom = kept(aboveBottom);
    }
    void setInkPastEnd(double points) {
        inkPastEnd = static_cast<std::int16_t>(std::clamp(std::round(points * inkUnits), 0.0, 32767.0));
    }
};

/// What Poppler takes for a word: characters drawn close together in one font, in the order in which they are drawn.
struct PdfWord {
    std::vector<PdfCharacter> characters;
    /// The font's size, in points.
    double fontSize = 0;
    /// The font's size as the file gives it, where `fontSize` is Poppler's guess: of a font whose glyphs the file
    /// draws by procedures of its own, Poppler guesses the size from the width of one glyph, as such a font may draw
    /// in any glyph space; where its glyph space is the usual one, as a browser writes the fonts of a formula, the
    /// size that the file gives is its own. 0 where `fontSize` holds.
    double givenSize = 0;
    /// Of a word of a fraction's numerator or denominator set in a line of text, how wide the spaces that the file
    /// draws on that line are, in points, as the reading of the page finds them; 0 elsewhere, and where the file draws
    /// none there.
    float spaceOfText = 0;
    /// The direction of its line in quarter turns clockwise: 0 for a line that runs from the left, 1 for one that runs
    /// down the page. Glyphs that stand upright one below the other, as in vertical Japanese, are each a word of
    /// direction 0.
    int rotation = 0;
    /// Of the baseline of its first glyph, where its line runs across the page: how far down the page it goes for
    /// each point rightwards, as on a page scanned askew. 0 for a level line, and for one that runs down or up.
    double slope = 0;
    /// Where the pen stands on the baseline of its first glyph, as a rectangle of no size, so that it moves with the
    /// page as its boxes do; none where the reading gives none. Fonts box their glyphs from their own ascent and
    /// descent, which differ from font to font and may reach past the line above: the baseline tells the line.
    std::optional<PdfRect> baseline;
};

/// Room for the characters of a word, kept on the calling thread from page to page so that a page's words take no
/// memory of their own: a reading of a page takes each word's room from here, and a pass done with a page's words may
/// give their rooms back. A page of prose holds some hundreds of words, and a room larger than a long word's goes, so
/// that what is kept stays within a few megabytes.
using CharacterRooms = RoomPool<PdfCharacter, 4096, 32>;

/// What the file draws on a page, as Poppler reads it.
struct PdfPageText {
    double width = 0;
    double height = 0;
    /// Empty when the file gives none.
    std::string label;
    /// In the order in which the file draws them. Producers draw a page as it is read: a column to its end before the
    /// next, a table row by row, a line from its start.
    std::vector<PdfWord> words;
    /// Where the file draws a space, which Poppler leaves out of its words: the stretch of the baseline that it takes.
    std::vector<PdfRect> spaces;
    /// Where the file draws a glyph that stands for no text, as the stretch of a justified Arabic word may be: the
    /// stretch of the baseline that it takes.
    std::vector<PdfRect> textless;
    /// Of those, each whose font tells its ink: where the ink reaches across its line, as far along it as the glyph's
    /// advance, as of a piece of a tall bracket that TeX stacks under its top, which its text map gives no text.
    std::vector<PdfRect> textlessInk;
    /// Where the file draws each other glyph that takes room, whatever text the page gives for it: the stretch of the
    /// baseline that its advance takes.
    std::vector<PdfRect> advances;
    /// Where the file gives a space as the text of no glyph, as a layout may give the space at which it broke a line:
    /// where the pen stood, a stretch of no length.
    std::vector<PdfRect> unseenSpaces;
    /// Where the file fills, or outlines, a shape of one outline about as wide as it is high: a browser draws the
    /// bullets of a list so, with no text.
    std::vector<PdfDot> dots;
    /// Where the file fills a level or upright rectangle at least four times as long as it is thick, or strokes a level
    /// or upright line, as TeX draws the bar of a fraction, the bar of a root over what it takes, a bar over a letter,
    /// and the sides of a frame or of a table's cells.
    std::vector<PdfRect> rules;

    /// Moves every place that it holds alike, each rectangle to `move(rectangle)`, as a pass that reads the page in a
    /// frame of its own does.
    template <class Move>
    void moveEveryPlace(const Move& move) {
        for (PdfWord& word : words) {
            for (PdfCharacter& character : word.characters)
                character.box = move(character.box);
            if (word.baseline)
                word.baseline = move(*word.baseline);
        }
        for (std::vector<PdfRect>* glyphs : {&spaces, &textless, &textlessInk, &advances, &unseenSpaces, &rules}) {
            for (PdfRect& glyph : *glyphs)
                glyph = move(glyph);
        }
        for (PdfDot& dot : dots)
            dot.extent = move(dot.extent);
    }
};

struct PdfOutlineEntry {
    std::string title;
    /// From 0.
    int depth;
    /// -1 when it leads to no page.
    int pageIndex;
};

/// Rows from the top, without padding: red, green, blue and alpha for each pixel.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

class PdfPageReader;

class PdfFile {
public:
    enum class Failure { NeedsPassword, UnknownSecurity, Unreadable };

    /// The password is ignored by a file that needs none. The file is read as far as its size when it was opened, for
    /// as long as the document lives, through descriptors of its own.
    static std::variant<PdfFile, Failure> open(const lq::BookFile& file, const std::string& password);
    /// The bytes of a file, such as one taken out of an archive.
    static std::variant<PdfFile, Failure> openContents(std::string contents, const std::string& password);

    int pageCount() const;
    /// Nothing for a page that cannot be loaded. A reading of many pages reads them through one `PdfPageReader`.
    std::optional<PdfPageText> readPage(int index) const;
    /// Each entry before its children.
    std::vector<PdfOutlineEntry> outline() const;
    /// A region of a page on white paper, at `scale` pixels to the point.
    std::optional<Bitmap> render(int index, const PdfRect& region, double scale) const;
    /// Whether Poppler had to rebuild the file's table of its objects, so far, as it does for a file cut short.
    bool rebuilt() const;
    /// The language that the file names for its text, as a language tag such as "en-US"; empty where it names none.
    std::string language() const;

private:
    friend PdfPageReader;
    struct Opened;
    explicit PdfFile(std::shared_ptr<Opened> opened) : opened_(std::move(opened)) {}
    template <class Open>
    static std::variant<PdfFile, Failure> openWith(const std::string& password, Open open);

    std::shared_ptr<Opened> opened_;
};

/// Reads the text of a file's pages one after another, keeping from page to page the room of the lists that a page's
/// glyphs are noted in: a page takes as much as the one before, before Poppler gives back what it read of that one.
/// One thread at a time; it holds the file open.
class PdfPageReader {
public:
    explicit PdfPageReader(const PdfFile& file);
    ~PdfPageReader();
    PdfPageReader(const PdfPageReader&) = delete;
    PdfPageReader& operator=(const PdfPageReader&) = delete;

    /// Nothing for a page that cannot be loaded.
    std::optional<PdfPageText> read(int index);

private:
    class Rooms;

    std::shared_ptr<PdfFile::Opened> opened_;
    std::unique_ptr<Rooms> rooms_;
};

} // namespace ust::platform
