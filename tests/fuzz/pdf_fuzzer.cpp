// Reads PDF pages as the engine does. The first byte of an input picks what the rest is: a whole file, opened and laid
// out as a book; the content streams of a file's pages, which a small file written around them draws in two standard
// fonts, so that changes reach the drawing and not the file's table of objects; or the glyphs, spaces and shapes of
// pages as Poppler would give them, each in a few bytes, which reach the engine's passes over the page without
// Poppler's own reading between.

#include "fuzz/harness.h"
#include "fuzz/open_book.h"
#include "office/pdf_cut_words.h"
#include "office/pdf_page.h"
#include "support/folders.h"

#include <ust/load.h>
#include <ust/navigation.h>
#include <ust/reader.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace fuzz {
namespace {

enum Kind : char { WholeFile, ContentStreams, Glyphs };

/// Follows each page's content stream.
constexpr std::string_view separator = "\n@@@@\n";

/// A file of one page for each content stream, in Helvetica as F1 and Times as F2, with its table of objects.
std::string pdfOf(const std::vector<std::string_view>& streams) {
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"};
    std::string kids;
    for (const std::string_view stream : streams) {
        const std::size_t page = objects.size() + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
                          "/F2 4 0 R >> >> /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + std::string(stream) +
                          "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(streams.size()) + " >>";

    std::string file = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t index = 0; index < objects.size(); ++index) {
        offsets.push_back(file.size());
        file += std::to_string(index + 1) + " 0 obj\n" + objects[index] + "\nendobj\n";
    }
    const std::size_t table = file.size();
    file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        const std::string number = std::to_string(offset);
        file += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    return file + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
}

std::vector<std::string_view> split(std::string_view input) {
    std::vector<std::string_view> parts;
    constexpr std::size_t mostPages = 4;
    while (!input.empty() && parts.size() < mostPages) {
        const std::size_t end = std::min(input.find(separator), input.size());
        parts.push_back(input.substr(0, end));
        input.remove_prefix(std::min(input.size(), end + separator.size()));
    }
    return parts;
}

void loadAndStep(const std::string& pdf) {
    static const test::TempFolder folder;
    if (ust_reader_load_pdf(folder.write("book.pdf", pdf).c_str())) {
        writePages(folder / "page.html");
        stepBothWays({nav_EngineDefault, nav_Page, nav_HeadingLevel1});
    }
    ust_reader_free_document();
}

/// Letters of the kinds that the passes treat each in its own way: Latin, digits and signs, hyphens, bullets,
/// Hebrew and its points and accents, Arabic and its vowel signs, presentation forms and ligatures, vowel signs and
/// medials drawn before their consonant with the parts of vowels drawn after it, Urdu's yeh barree and the Arabic
/// comma, and a few that no file should give.
constexpr std::array<char32_t, 62> letters{
    U'a',      U'e',      U'n',      U'R',      U'0',      U'7',      U'.',      U',',          U'-',
    U'(',      U'\u00AD', U'\u2010', U'\u2022', U'\u25AA', U'\u25E6', U'\u05D0', U'\u05D1',     U'\u05E9',
    U'\u05B0', U'\u05B4', U'\u05BC', U'\u05C1', U'\u0627', U'\u0644', U'\u0628', U'\u064A',     U'\u064E',
    U'\u0650', U'\u0651', U'\u0640', U'\uFE91', U'\uFEFB', U'\uFDF2', U'\uFB2A', U'\u0301',     U'\u0915',
    U'\u093F', U'\u4E00', U'\uFFFD', U' ',      U'\t',     U'\0',     U'\uFFFF', U'\U0010FFFF', U'\u200F',
    U'\u202E', U'f',      U'i',      U'\u05A5', U'\u09C7', U'\u0995', U'\u09BE', U'\u09CD',     U'\u1031',
    U'\u103C', U'\u1000', U'\u1038', U'\u17C1', U'\u17D2', U'\u179A', U'\u06D2', U'\u060C'};

/// Letters that a font of mathematics draws: brackets, which may reach past their boxes as TeX's tall ones do, the
/// pieces that a tall bracket is built of, and the letters and signs of the cells between them.
constexpr std::array<char32_t, 20> mathematicalLetters{
    U'(',      U')',      U'[',      U']',      U'{',      U'}',      U'\u239B', U'\u239C', U'\u239D', U'\u239E',
    U'\u23A0', U'\u23A1', U'\u23A2', U'\u23A3', U'\u23A4', U'\u23A6', U'\u23A7', U'\u23AA', U'x',      U'='};

/// Eight bytes for each glyph, space or shape: what it is, its letter, where it stands and in which size. A glyph whose
/// letter byte has its high bit set is drawn in another font than the glyph before it.
class GlyphReader {
public:
    explicit GlyphReader(std::string_view input) : input_(input) {}

    ust::platform::PdfPageText page() {
        ust::platform::PdfPageText text{.width = 100.0 + byte() * 4, .height = 100.0 + byte() * 4};
        while (input_.size() >= 8 && text.words.size() < 4000) {
            const std::uint8_t what = byte();
            const std::uint8_t letter = byte();
            const double left = (byte() << 8 | byte()) / 64.0 - 100;
            const double top = (byte() << 8 | byte()) / 64.0 - 100;
            const double size = byte() / 4.0;
            const std::uint8_t shape = byte();
            const double width = size * (0.1 + (shape & 0x0F) / 10.0);
            const ust::platform::PdfRect box{left, top, left + width, top + size * (0.5 + (shape >> 4) / 16.0)};
            if (what == 0xFF)
                break; // the page's end
            if (what & 0x10) {
                text.spaces.push_back(box);
            } else if (what & 0x20) {
                text.dots.push_back({box, static_cast<ust::platform::PdfDot::Shape>(letter % 3)});
            } else if (what & 0x40) {
                text.textless.push_back(box);
                // Its ink may be told, as that of a piece of a tall bracket is.
                if (letter & 0x80)
                    text.textlessInk.push_back(box);
            } else {
                if (text.words.empty() || (what & 1))
                    text.words.push_back({.fontSize = size,
                                          .rotation = (what >> 2) & 3,
                                          .slope = static_cast<std::int8_t>(shape) / 256.0});
                const bool mathematical = (what & 0x80) != 0;
                text.words.back().characters.push_back(
                    {.code = mathematical ? mathematicalLetters[(letter & 0x7F) % mathematicalLetters.size()]
                                          : letters[(letter & 0x7F) % letters.size()],
                     .box = box,
                     .continuesGlyph = (what & 2) != 0 && !text.words.back().characters.empty(),
                     .mathematical = mathematical,
                     .inAnotherFont = (letter & 0x80) != 0});
                // Its ink may reach past its box, above or below, by up to two of its sizes.
                if (mathematical)
                    text.words.back().characters.back().setInk(-size * (shape & 3) / 2, -size * (shape >> 6) / 2);
            }
        }
        return text;
    }

    bool empty() const { return input_.empty(); }

private:
    std::uint8_t byte() {
        if (input_.empty())
            return 0;
        const auto value = static_cast<std::uint8_t>(input_.front());
        input_.remove_prefix(1);
        return value;
    }

    std::string_view input_;
};

/// Also the passes over the pages of a document: paragraphs that run on over a page's end, and words cut there.
void buildPages(std::string_view input) {
    ust::PdfPageBuilder builder;
    GlyphReader reader(input);
    for (int index = 0; index < 4 && !reader.empty(); ++index)
        builder.add(index, reader.page());
    std::vector<ust::PdfPage> pages = builder.finish();
    ust::joinCutWords(pages, "");
    for (std::size_t page = 0; page < pages.size(); ++page) {
        for (const ust::PdfParagraph& paragraph : pages[page].paragraphs) {
            if (!paragraph.continued)
                (void)ust::textOf(pages, ust::partsOf(pages, page, paragraph));
        }
    }
}

/// Glyphs of one line of text and a bullet, as a reader of the passes would write them.
std::string glyphsOf(std::u32string_view line, double top, double size) {
    std::string glyphs;
    double left = 60;
    for (const char32_t code : line) {
        const auto letter = std::ranges::find(letters, code) - letters.begin();
        const auto x = static_cast<unsigned>((left + 100) * 64);
        const auto y = static_cast<unsigned>((top + 100) * 64);
        const bool startsWord = code == U' ' || left == 60;
        if (code != U' ')
            glyphs += {static_cast<char>(startsWord ? 1 : 0), static_cast<char>(letter), static_cast<char>(x >> 8),
                       static_cast<char>(x & 0xFF),           static_cast<char>(y >> 8), static_cast<char>(y & 0xFF),
                       static_cast<char>(size * 4),           static_cast<char>(0x85)};
        left += size * 0.6;
    }
    return glyphs;
}

/// A glyph of a font of mathematics, its ink reaching past its box as `shape` picks.
std::string mathematicalGlyphOf(char32_t code, double left, double top, double size, std::uint8_t shape,
                                bool startsWord) {
    const auto letter = std::ranges::find(mathematicalLetters, code) - mathematicalLetters.begin();
    const auto x = static_cast<unsigned>((left + 100) * 64);
    const auto y = static_cast<unsigned>((top + 100) * 64);
    return {static_cast<char>(0x80 | (startsWord ? 1 : 0)),
            static_cast<char>(letter),
            static_cast<char>(x >> 8),
            static_cast<char>(x & 0xFF),
            static_cast<char>(y >> 8),
            static_cast<char>(y & 0xFF),
            static_cast<char>(size * 4),
            static_cast<char>(shape)};
}

/// A glyph without text whose ink is told, as the piece of a tall bracket under its top is.
std::string textlessPieceOf(double left, double top, double size, std::uint8_t shape) {
    const auto x = static_cast<unsigned>((left + 100) * 64);
    const auto y = static_cast<unsigned>((top + 100) * 64);
    return {static_cast<char>(0x40),     static_cast<char>(0x80),   static_cast<char>(x >> 8),
            static_cast<char>(x & 0xFF), static_cast<char>(y >> 8), static_cast<char>(y & 0xFF),
            static_cast<char>(size * 4), static_cast<char>(shape)};
}

} // namespace

std::vector<std::string> seeds() {
    const std::string text =
        "BT /F1 12 Tf 72 720 Td (A first line of text, with a hyphen- ) Tj 0 -14 Td (ated word.) Tj "
        "ET BT /F2 24 Tf 72 600 Td [(Large) -400 (print)] TJ ET";
    const std::string shapes = "0 0 1 rg 70 500 4 4 re f 72 480 m 76 480 76 484 72 484 c h S "
                               "BT /F1 10 Tf 3 Tr 80 480 Td (Hidden text) Tj ET BT /F1 10 Tf 80 500 Td (Item) Tj ET";
    const std::string columns = "BT /F1 10 Tf 72 700 Td (Left column ends with a cut-) Tj ET "
                                "BT /F1 10 Tf 320 700 Td (word in the right one.) Tj ET "
                                "BT /F1 8 Tf 300 40 Td (12) Tj ET";
    std::string glyphs(1, Glyphs);
    glyphs += {char(100), char(120)};
    glyphs += glyphsOf(U"ae n. R-", 40, 10) + glyphsOf(U"\u05D0\u05B0\u05D1 \u05E9\u05BC", 60, 10) +
              glyphsOf(U"\u0627\u0644\u064E \uFEFB\uFDF2", 80, 24) + glyphsOf(U"\u2022 fi 07", 110, 10) +
              glyphsOf(U"\u09C7\u0995\u09CD\u0995\u09BE \u1031\u103C\u1000\u1038 \u17C1\u17D2\u179A\u1000", 130, 10);
    // A matrix of two rows within tall brackets, and a column of pieces beside it.
    std::string matrix(1, Glyphs);
    matrix += {char(100), char(120)};
    matrix += mathematicalGlyphOf(U'x', 40, 160, 10, 0x85, true) + mathematicalGlyphOf(U'=', 48, 160, 10, 0x85, true) +
              mathematicalGlyphOf(U'(', 56, 152, 10, 0xC5, true) + mathematicalGlyphOf(U'x', 62, 153, 10, 0x85, true) +
              mathematicalGlyphOf(U'x', 75, 153, 10, 0x85, true) + mathematicalGlyphOf(U'x', 62, 167, 10, 0x85, true) +
              mathematicalGlyphOf(U'x', 75, 167, 10, 0x85, true) + mathematicalGlyphOf(U')', 82, 152, 10, 0xC5, true) +
              mathematicalGlyphOf(U'\u23A1', 90, 150, 10, 0x85, true) +
              mathematicalGlyphOf(U'\u23A2', 90, 158, 10, 0x85, true) +
              mathematicalGlyphOf(U'\u23A3', 90, 166, 10, 0x85, false) +
              mathematicalGlyphOf(U'x', 97, 160, 10, 0x85, true) +
              mathematicalGlyphOf(U'\u23A4', 104, 150, 10, 0x85, true) +
              mathematicalGlyphOf(U'\u23A6', 104, 166, 10, 0x85, true);
    // A brace of three cases whose top alone gives text, its other pieces stacked under the top's ink.
    std::string cases(1, Glyphs);
    cases += {char(100), char(120)};
    cases += mathematicalGlyphOf(U'x', 40, 160, 10, 0x85, true) + mathematicalGlyphOf(U'=', 48, 160, 10, 0x85, true) +
             mathematicalGlyphOf(U'{', 56, 150, 10, 0x45, true) + textlessPieceOf(56, 162.5, 10, 0x85) +
             textlessPieceOf(56, 172.5, 10, 0x85) + mathematicalGlyphOf(U'x', 62, 151, 10, 0x85, true) +
             mathematicalGlyphOf(U'x', 62, 165, 10, 0x85, true) + mathematicalGlyphOf(U'x', 62, 179, 10, 0x85, true) +
             glyphsOf(U"ae n", 200, 10);
    return {
        char{ContentStreams} + text + std::string(separator) + shapes + std::string(separator) + columns,
        char{WholeFile} + pdfOf({text, columns}),
        glyphs,
        matrix,
        cases,
    };
}

void tryInput(std::string_view input) {
    if (input.empty())
        return;
    const auto kind = static_cast<Kind>(static_cast<unsigned char>(input.front()) % 3);
    input.remove_prefix(1);
    switch (kind) {
    case WholeFile:
        loadAndStep(std::string(input));
        break;
    case ContentStreams:
        if (!input.empty())
            loadAndStep(pdfOf(split(input)));
        break;
    case Glyphs:
        buildPages(input);
        break;
    }
}

} // namespace fuzz
