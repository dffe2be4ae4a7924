#include "office/pdf_delimited_rows.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ust {
namespace {

using platform::PdfCharacter;
using platform::PdfRect;

enum class Side : std::uint8_t { Opens, Closes };

/// A tall delimiter is one glyph, or a column of pieces: its top, the middles and bars that stretch it, its bottom.
enum class Piece : std::uint8_t { Whole, Top, Middle, Bottom };

struct Delimiter {
    Side side;
    Piece piece;
    /// Of a top piece, the bracket that its column shows.
    char32_t bracket = 0;
};

/// Of Unicode's pieces of tall brackets, as a font of mathematics gives them: the parenthesis's, the square
/// bracket's and the brace's, each side from its top down; the brace's bar stands on either side.
std::optional<Delimiter> pieceOf(char32_t code) {
    switch (code) {
    case U'\u239B':
        return Delimiter{Side::Opens, Piece::Top, U'('};
    case U'\u23A1':
        return Delimiter{Side::Opens, Piece::Top, U'['};
    case U'\u23A7':
        return Delimiter{Side::Opens, Piece::Top, U'{'};
    case U'\u239E':
        return Delimiter{Side::Closes, Piece::Top, U')'};
    case U'\u23A4':
        return Delimiter{Side::Closes, Piece::Top, U']'};
    case U'\u23AB':
        return Delimiter{Side::Closes, Piece::Top, U'}'};
    case U'\u239C':
    case U'\u23A2':
    case U'\u23A8':
        return Delimiter{Side::Opens, Piece::Middle};
    case U'\u239F':
    case U'\u23A5':
    case U'\u23AC':
        return Delimiter{Side::Closes, Piece::Middle};
    case U'\u239D':
    case U'\u23A3':
    case U'\u23A9':
        return Delimiter{Side::Opens, Piece::Bottom};
    case U'\u23A0':
    case U'\u23A6':
    case U'\u23AD':
        return Delimiter{Side::Closes, Piece::Bottom};
    default:
        return std::nullopt;
    }
}

/// Of a bracket of a font of mathematics, which side it stands on.
std::optional<Side> bracketSideOf(const PdfCharacter& glyph) {
    if (!glyph.mathematical)
        return std::nullopt;
    switch (u_charType(static_cast<UChar32>(glyph.code))) {
    case U_START_PUNCTUATION:
        return Side::Opens;
    case U_END_PUNCTUATION:
        return Side::Closes;
    default:
        return std::nullopt;
    }
}

/// Whether the glyph is a tall delimiter of a formula: a piece of one, or a bracket whose ink reaches past its box by
/// more than half its font size, as TeX draws `\left(` around what stands on several lines.
std::optional<Delimiter> delimiterOf(const PdfCharacter& glyph, double fontSize) {
    if (!glyph.mathematical)
        return std::nullopt;
    if (const std::optional<Delimiter> piece = pieceOf(glyph.code))
        return piece;
    if (!glyph.inked() || std::min(glyph.inkBelowTopPoints(), glyph.inkAboveBottomPoints()) >= -fontSize / 2)
        return std::nullopt;
    if (const std::optional<Side> side = bracketSideOf(glyph))
        return Delimiter{*side, Piece::Whole};
    return std::nullopt;
}

double inkTopOf(const PdfCharacter& glyph) {
    return glyph.inked() ? std::min(glyph.box.top, glyph.box.top + glyph.inkBelowTopPoints()) : glyph.box.top;
}

double inkBottomOf(const PdfCharacter& glyph) {
    return glyph.inked() ? std::max(glyph.box.bottom, glyph.box.bottom - glyph.inkAboveBottomPoints())
                         : glyph.box.bottom;
}

/// The glyphs without text whose ink the file tells, by where they stand across the page: pdfTeX's text map gives the
/// middles, bars and bottom of a tall bracket no text, where it gives its top the bracket's, and TeX stacks them under
/// the top in its column, each as wide as the top, each beginning where the ink of the one above ends.
class TextlessPieces {
public:
    explicit TextlessPieces(std::vector<PdfRect> shapes) : shapes_(std::move(shapes)) {
        if (!std::ranges::is_sorted(shapes_, {}, &PdfRect::left))
            std::ranges::sort(shapes_, {}, &PdfRect::left);
    }

    /// Where the ink of the column of pieces stacked under the glyph ends down the page; none where no piece stands
    /// right under its ink. Such a glyph is the top of a tall bracket: a brace in running text, or a bracket that a
    /// figure draws beside glyphs of its own, has none under it in its column.
    std::optional<double> bottomUnder(const PdfCharacter& glyph, double fontSize) const {
        if (shapes_.empty())
            return std::nullopt;
        const double slack = fontSize / 8;
        const auto from = std::ranges::lower_bound(shapes_, glyph.box.left - slack, {}, &PdfRect::left);
        const auto to = std::ranges::upper_bound(from, shapes_.end(), glyph.box.left + slack, {}, &PdfRect::left);
        thread_local std::vector<PdfRect> column;
        column.clear();
        for (auto shape = from; shape != to; ++shape) {
            if (std::abs(shape->right - glyph.box.right) <= slack)
                column.push_back(*shape);
        }
        std::ranges::sort(column, {}, &PdfRect::top);
        double bottom = inkBottomOf(glyph);
        bool stacked = false;
        for (const PdfRect& piece : column) {
            if (piece.top < bottom - slack)
                continue;
            if (piece.top > bottom + slack)
                break;
            bottom = std::max(bottom, piece.bottom);
            stacked = true;
        }
        return stacked ? std::optional(bottom) : std::nullopt;
    }

private:
    /// By their left ends.
    std::vector<PdfRect> shapes_;
};

/// How the words of a line within tall delimiters stand, as the cells of a matrix.
enum class Cells : std::uint8_t { None, SideBySide, OneUnderAnother };

/// What a piece that reads as nothing becomes, until it is taken out.
constexpr char32_t dropped_ = U'\uFFFF';

/// Whether the line ends before a delimiter that begins at `left`, level with what the delimiter encloses.
bool standsBefore(const PdfLine& line, double top, double bottom, double left, double fontSize) {
    const PdfLineWord& last = line.words.back();
    const PdfRect extent = extentOf(last);
    const double middle = (extent.top + extent.bottom) / 2;
    return last.rotation == 0 && middle >= top && middle <= bottom && extent.right <= left + fontSize / 4 &&
           extent.right >= left - 2 * fontSize;
}

} // namespace

void keepDelimitedRowsInTheirLine(std::vector<PdfLine>& lines, std::vector<PdfRect> textlessInk) {
    const TextlessPieces textless(std::move(textlessInk));
    // The formula within the outermost delimiter that is open, as far as its lines go.
    struct Run {
        int depth = 0;
        double top = 0;
        double bottom = 0;
        double left = 0;
        /// Whether the delimiter that opens it is a column of pieces that has not shown its bottom: pdfTeX's text map
        /// gives its middles and bottom no text, so that the rows within it, one under the other, tell how far it
        /// reaches.
        bool growing = false;
        /// Whether it has just closed: the formula goes on after the delimiter, level with what it encloses.
        bool closed = false;
        /// Where a line begins with the delimiter that opens it: that line, the line before, and the delimiter's
        /// place and size.
        struct Opening {
            std::size_t line = 0;
            const PdfLine* before = nullptr;
            double left = 0;
            double fontSize = 0;
        } opening;
    } run;
    // The last column of pieces begun, whose middles and bottom are drawn after its top.
    struct Column {
        bool begun = false;
        Side side = Side::Opens;
        double left = 0;
        double top = 0;
        double fontSize = 0;
        char32_t bracket = 0;
    } column;
    // Whether a line is left empty, or one of upright glyphs set one under the other is to be parted into its rows.
    bool emptied = false;
    bool parted = false;
    std::vector<Cells> rows;
    const PdfLine* previous = nullptr;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        PdfLine& line = lines[at];
        if (line.words.empty())
            continue;
        bool pieces = true;
        bool mathematical = true;
        bool joins = at > 0 && (run.depth > 0 || run.closed);
        // Only a line that may go on within delimiters is measured: most lines stand within none.
        const bool mayJoin = joins;
        double bottom = run.bottom;
        for (const PdfLineWord& word : line.words) {
            if (mayJoin) {
                const PdfRect extent = extentOf(word);
                const double middle = (extent.top + extent.bottom) / 2;
                joins = joins && middle >= run.top && middle <= run.bottom + (run.growing ? word.fontSize : 0) &&
                        extent.left >= run.left - word.fontSize / 4;
                bottom = std::max(bottom, extent.bottom);
            }
            for (const PdfCharacter& glyph : word.characters) {
                mathematical = mathematical && glyph.mathematical;
                // A text map may give a bar that stretches a brace as the brace itself.
                pieces = pieces && glyph.mathematical &&
                         (pieceOf(glyph.code) || (column.begun && glyph.code == column.bracket));
            }
        }
        // The pieces of the column that opens the formula stand under its top, as far down as it reaches.
        if (pieces && run.growing && run.depth > 0)
            joins = extentOf(line.words.front()).left >= run.left - line.words.front().fontSize / 4;
        // A line that runs down the page within the delimiters is a column of its cells, each of a row of its own:
        // one of upright glyphs, as a fraction's numerator over its denominator in TeX's font of text, or of a font of
        // mathematics, but no line of text turned to run down the page.
        const bool downward = line.words.front().rotation != 0;
        joins = joins && (!downward || mathematical || line.upright);
        if (joins) {
            line.withinDelimiters = true;
            if (run.growing && !run.closed)
                run.bottom = bottom;
            if (downward) {
                for (PdfLineWord& word : line.words)
                    word.rotation = 0;
            }
            if (line.words.size() > 1) {
                if (rows.empty())
                    rows.resize(lines.size());
                rows[at] = downward ? Cells::OneUnderAnother : Cells::SideBySide;
                parted = true;
            }
        } else {
            run = {};
        }
        const bool after = run.closed;
        run.closed = false;
        bool delimited = false;
        bool dropped = false;
        // Whether every glyph of the line is a delimiter or a piece of one.
        bool delimitersAlone = true;
        for (PdfLineWord& word : line.words) {
            for (PdfCharacter& glyph : word.characters) {
                // Only a font of mathematics draws a delimiter or a piece of one, as most lines draw none.
                if (!glyph.mathematical) {
                    delimitersAlone = false;
                    continue;
                }
                std::optional<Delimiter> delimiter = delimiterOf(glyph, word.fontSize);
                // A text map may give a bar that stretches a brace as the brace itself.
                if (column.begun && glyph.mathematical && glyph.code == column.bracket &&
                    (!delimiter || delimiter->piece == Piece::Whole))
                    delimiter = Delimiter{column.side, Piece::Middle};
                // The top of a column whose other pieces give no text, which tell how far it reaches.
                std::optional<double> stacked;
                if (const std::optional<Side> side = bracketSideOf(glyph);
                    side && (!delimiter || delimiter->piece == Piece::Whole)) {
                    stacked = textless.bottomUnder(glyph, word.fontSize);
                    if (stacked && !delimiter)
                        delimiter = Delimiter{*side, Piece::Whole};
                }
                if (!delimiter) {
                    delimitersAlone = false;
                    continue;
                }
                delimited = true;
                if (delimiter->piece == Piece::Middle || delimiter->piece == Piece::Bottom) {
                    // A piece of the column begun above reads as nothing: its top reads as the bracket.
                    if (!column.begun || column.side != delimiter->side ||
                        std::abs(glyph.box.left - column.left) > column.fontSize / 4 || glyph.box.top < column.top)
                        continue;
                    if (delimiter->piece == Piece::Bottom) {
                        if (run.growing && delimiter->side == Side::Opens) {
                            run.bottom = inkBottomOf(glyph);
                            run.growing = false;
                        }
                        column = {};
                    }
                    glyph.code = dropped_;
                    dropped = true;
                    continue;
                }
                if (delimiter->piece == Piece::Top) {
                    glyph.code = delimiter->bracket;
                    column = {true, delimiter->side, glyph.box.left, glyph.box.top, word.fontSize, delimiter->bracket};
                }
                if (delimiter->side == Side::Opens) {
                    if (run.depth++ == 0) {
                        // A formula of its own, as a second matrix right after the first: the rows under it tell
                        // how far it reaches, not how far the first did.
                        run.closed = false;
                        run.top = inkTopOf(glyph);
                        run.bottom = stacked.value_or(inkBottomOf(glyph));
                        // Where its ink hangs from its box, as TeX's font of big symbols draws each glyph, it
                        // may be the top of a column whose other pieces give no text, and whose ink the file may
                        // not tell.
                        run.growing = delimiter->piece == Piece::Top ||
                                      (!stacked && glyph.inked() && glyph.inkBelowTopPoints() > -word.fontSize / 8);
                        run.left = glyph.box.left;
                        if (&glyph == &line.words.front().characters.front() && previous)
                            run.opening = {at, previous, glyph.box.left, word.fontSize};
                    }
                } else if (run.depth > 0 && --run.depth == 0) {
                    run.closed = true;
                }
            }
        }
        // A line that begins with it goes on from the words before it, level with what it encloses: as far as that
        // reaches yet, where the pieces of a column, or the rows within it, come on the lines after its top.
        if (const Run::Opening& opening = run.opening;
            opening.before && standsBefore(*opening.before, run.top, run.bottom, opening.left, opening.fontSize))
            lines[opening.line].withinDelimiters = true;
        // The pieces of a closing column may come on lines after its top.
        run.closed = run.closed || (after && joins && delimited && run.depth == 0);
        if (dropped) {
            for (PdfLineWord& word : line.words)
                std::erase_if(word.characters, [](const PdfCharacter& glyph) { return glyph.code == dropped_; });
            if (std::erase_if(line.words, [](const PdfLineWord& word) { return word.characters.empty(); }) > 0)
                line.cellStarts.clear();
            emptied = emptied || line.words.empty();
            // A column of pieces that runs down the page alone, one under the other, reads as its bracket, which
            // stands upright on its formula's line: no line that runs down the page, as one of turned glyphs does.
            if (downward && delimitersAlone) {
                for (PdfLineWord& word : line.words)
                    word.rotation = 0;
                line.upright = false;
            }
        }
        if (!line.words.empty())
            previous = &line;
    }
    if (!emptied && !parted)
        return;
    // Where TeX parts the cells of a row at the least, as a part of the font size: twice its column's margin of 5
    // points, where the widest space of a formula, around a relation, is less than three tenths.
    constexpr double cellMargins = 0.5;
    std::vector<PdfLine> kept;
    kept.reserve(lines.size());
    for (std::size_t at = 0; at < lines.size(); ++at) {
        PdfLine& line = lines[at];
        if (line.words.empty())
            continue;
        if (rows.empty() || rows[at] == Cells::None) {
            kept.push_back(std::move(line));
            continue;
        }
        // Its cells, one under the other or side by side, each go on from the one before, parted by a space: TeX
        // draws no space between them, and sets them further apart than any space of a formula.
        const bool across = rows[at] == Cells::OneUnderAnother;
        std::vector<PdfLineWord> words = std::move(line.words);
        line.cellStarts.clear();
        double right = 0;
        for (std::size_t word = 0; word < words.size(); ++word) {
            const PdfRect extent = extentOf(words[word]);
            const bool begins = word == 0 || across || extent.left - right >= cellMargins * words[word].fontSize;
            right = extent.right;
            if (begins) {
                PdfLine& cell = kept.emplace_back(line);
                cell.goesOnFromLineBefore = word == 0 && line.goesOnFromLineBefore;
                cell.spaceDrawnAtStart = word == 0 && line.spaceDrawnAtStart;
                cell.spaceDrawnAtEnd = false;
            }
            kept.back().words.push_back(std::move(words[word]));
        }
        kept.back().spaceDrawnAtEnd = line.spaceDrawnAtEnd;
    }
    lines = std::move(kept);
}

} // namespace ust
