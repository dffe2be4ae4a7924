/// A PDF file, read through Poppler. One thread at a time.
///
/// Lengths are in points from the top left corner of the page as it is shown: cropped, and turned as it asks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct _PopplerDocument;
namespace poppler {
class document;
}

namespace ust::platform {

struct PdfRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    bool operator==(const PdfRect&) const = default;
};

struct PdfCharacter {
    char32_t code;
    PdfRect box;
};

/// What Poppler takes for a word: characters set close together in one font, in the order in which they stand along
/// their line, whatever the direction of their script.
struct PdfWord {
    std::vector<PdfCharacter> characters;
    /// Across the line, from the font's ascent to its descent: its size within a fifth for common fonts. Asking
    /// Poppler for the size itself makes reading half as slow again.
    double fontSize = 0;
    /// In quarter turns clockwise: 0 for upright text.
    int rotation = 0;
    /// Whether Poppler takes the word to be followed by a space on its line.
    bool spaceAfter = false;
};

struct PdfPageText {
    double width = 0;
    double height = 0;
    /// Empty when the file gives none.
    std::string label;
    /// Poppler's lines in its reading order, each with its words in the order in which they stand along it.
    std::vector<std::vector<PdfWord>> lines;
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

class PdfFile {
public:
    enum class Failure { NeedsPassword, UnknownSecurity, Unreadable };

    /// The password is ignored by a file that needs none.
    static std::variant<PdfFile, Failure> open(const std::string& path, const std::string& password);
    /// The bytes of a file, such as one taken out of an archive.
    static std::variant<PdfFile, Failure> openContents(std::string contents, const std::string& password);

    int pageCount() const;
    /// Nothing for a page that cannot be loaded.
    std::optional<PdfPageText> readPage(int index) const;
    /// Each entry before its children.
    std::vector<PdfOutlineEntry> outline() const;
    /// A region of a page on white paper, at `scale` pixels to the point.
    std::optional<Bitmap> render(int index, const PdfRect& region, double scale) const;

private:
    PdfFile(_PopplerDocument* document, std::shared_ptr<poppler::document> text);
    static std::variant<PdfFile, Failure> adopt(const std::variant<_PopplerDocument*, Failure>& opened,
                                                std::shared_ptr<poppler::document> text);

    std::shared_ptr<_PopplerDocument> document_;
    /// Poppler's own interface to its words, which knows nothing of selections: selecting a page's text drops the
    /// lines of a page written right to left. Null when it cannot open the file.
    std::shared_ptr<poppler::document> text_;
};

} // namespace ust::platform
