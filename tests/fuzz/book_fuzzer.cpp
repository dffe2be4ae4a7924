// Loads a book, lays it out and steps through it. An input holds the book's files in the clear, so that changes reach
// the markup and do not end at an archive's checksums. A text is also taken for the bytes of a zipped text, whose first
// ".txt" is copied whole as the application copies it, within the bound of what is held in memory.

#include "fuzz/harness.h"
#include "fuzz/open_book.h"
#include "support/book_builder.h"
#include "support/folders.h"
#include "support/sound.h"

#include <ust/load.h>
#include <ust/navigation.h>
#include <ust/reader.h>
#include <ust/stream.h>
#include <ust/zip.h>

#include <algorithm>

namespace fuzz {
namespace {

/// The first byte of an input picks one of these.
enum Kind : char { Epub, Daisy202, Daisy3, Docx, Kdd, Uici, Html, Text };

constexpr struct {
    const char* name;
    bool isArchive;
    bool (*load)(const char* path);
} formats[] = {
    {"book.epub", true, ust_reader_load_epub},      {"book.zip", true, ust_reader_load_daisy202_zip},
    {"book.zip", true, ust_reader_load_daisy3_zip}, {"book.docx", true, ust_reader_load_docx},
    {"book.zip", true, ust_reader_load_kdd_zip},    {"book.zip", true, ust_reader_load_uici_zip},
    {"book.html", false, ust_reader_load_xhtml},    {"book.txt", false, ust_reader_load_textUtf8},
};

/// Follows each name and each content.
constexpr std::string_view separator = "\n@@@@\n";

std::string joined(Kind kind, const test::BookFiles& files) {
    std::string input(1, kind);
    for (const auto& [name, bytes] : files)
        input.append(name).append(separator).append(bytes).append(separator);
    return input;
}

test::BookFiles split(std::string_view input) {
    const auto take = [&input] {
        const std::string field(input.substr(0, input.find(separator)));
        input.remove_prefix(std::min(input.size(), field.size() + separator.size()));
        return field;
    };
    test::BookFiles files;
    while (!input.empty()) {
        const std::string name = take();
        const std::string bytes = take();
        const bool isPlain = std::ranges::all_of(name, [](char c) { return c >= ' ' && c <= '~'; });
        if (isPlain && !name.empty() && name.size() < 200)
            files[name] = bytes;
    }
    return files;
}

/// Copies the archive's first ".txt" whole, as a zipped text is read into memory before it is decoded.
void copyZippedText(const std::filesystem::path& archive, const std::filesystem::path& copyPath) {
    const int file = ust_stream_loadFileStream(archive.c_str());
    if (file < 0)
        return;
    const int entries = ust_zip_open(file);
    for (int index = 0, count = ust_zip_fileCount(entries); index < count; ++index) {
        const char* name = ust_zip_fileName(entries, index);
        if (!name || !std::string_view(name).ends_with(".txt"))
            continue;
        const int entry = ust_zip_getFile(entries, name);
        const int copy = ust_stream_newWriteFileStream(copyPath.c_str());
        ust_stream_copyWholeTo(entry, copy);
        ust_stream_destroyStream(copy);
        ust_stream_destroyStream(entry);
        break;
    }
    ust_stream_destroyStream(entries);
    ust_stream_destroyStream(file);
}

} // namespace

std::vector<std::string> seeds() {
    const std::string body =
        "<h1 id='a'>One</h1><p>A <em>first</em> text. <a href='#a'>Back</a></p><ul><li>Item</li></ul>"
        "<p><a href='#a'><img src='a.png' alt='Up'/></a> <a href='#a'><em>Two</em> <p>words</p></a><a href='#a'/></p>"
        "<table><tr><td>Cell</td></tr></table><img src='a.png' alt='A picture'/><svg role='img' aria-labelledby='t'>"
        "<title id='t'>A <tspan>drawing</tspan><script>x</script></title><desc>Lines</desc><svg><title>In</title>"
        "</svg></svg>";
    const test::TalkingBook talking{
        .chapters = {{.phrases = {{"One", 0.1}, {"7", 0.1, true}, {"Two.", 0.1}}, .mp3 = test::mp3Of({{440, 0.3}})}}};
    const std::string word =
        "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body>"
        "<w:p><w:pPr><w:pStyle w:val='Heading1'/><w:numPr><w:ilvl w:val='0'/><w:numId w:val='1'/></w:numPr></w:pPr>"
        "<w:r><w:rPr><w:b/></w:rPr><w:t>One</w:t><w:br w:type='page'/></w:r></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl></w:body></w:document>";
    // Cells merged down rows and across columns, beside a row that leaves a column out.
    const std::string mergedWord =
        "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body><w:tbl>"
        "<w:tr><w:tc><w:tcPr><w:vMerge w:val='restart'/></w:tcPr><w:p><w:r><w:t>A</w:t></w:r></w:p></w:tc>"
        "<w:tc><w:tcPr><w:gridSpan w:val='2'/><w:vMerge w:val='restart'/></w:tcPr><w:p/></w:tc></w:tr>"
        "<w:tr><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p><w:r><w:t>B</w:t></w:r></w:p></w:tc>"
        "<w:tc><w:tcPr><w:gridSpan w:val='2'/><w:vMerge/></w:tcPr><w:p/></w:tc></w:tr>"
        "<w:tr><w:trPr><w:gridBefore w:val='1'/></w:trPr><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc></w:tr>"
        "</w:tbl></w:body></w:document>";
    // Narrated in part: the narration hands over to speech and back.
    test::TalkingBook inPart = talking;
    inPart.chapters.push_back({.phrases = {{"Unheard"}, {"Words."}}, .narrated = false});
    inPart.chapters.push_back(talking.chapters[0]);
    constexpr char xhtml[] = "http://www.w3.org/1999/xhtml";
    const test::BookFiles epub = test::Epub{.chapters = {body, "<p>Two.</p>"}}.files();
    // Nested past what a page shows: tables, a formula, divisions holding a formula and a drawing.
    const auto nested = [](int depth, std::string_view open, const std::string& inside, std::string_view close) {
        std::string all;
        for (int level = 0; level < depth; ++level)
            all += open;
        all += inside;
        for (int level = 0; level < depth; ++level)
            all += close;
        return all;
    };
    const std::string deepWord =
        "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main' "
        "xmlns:m='http://schemas.openxmlformats.org/officeDocument/2006/math'><w:body>" +
        nested(40, "<w:tbl><w:tr><w:tc>",
               "<w:p><w:r><w:t>Deep</w:t></w:r><m:oMath>" +
                   nested(70, "<m:d><m:e>", "<m:r><m:t>x</m:t></m:r>", "</m:e></m:d>") + "</m:oMath></w:p>",
               "</w:tc></w:tr></w:tbl>") +
        "<w:p><w:r><w:t>After</w:t></w:r></w:p></w:body></w:document>";
    const std::string deepBody =
        nested(140, "<div><span>", "<p>Deep</p><math><mi>x</mi></math><svg><circle r='1'/></svg>", "</span></div>") +
        nested(3, "<section>", "<p>After</p>", "</section>");
    // A paragraph long enough that its sentences and words are cut only where they are reached.
    std::string longParagraph;
    for (int word = 0; longParagraph.size() < 70'000; ++word)
        longParagraph += "w" + std::to_string(word) + (word % 9 == 8 ? ". " : " ");
    // Names with prefixes of their own take other paths through the parser.
    const auto prefixed = [](const test::BookFiles& plain, const std::vector<test::Respelling>& respellings) {
        return test::respeltTwins(plain, respellings).back().second;
    };
    return {
        joined(Epub, epub),
        joined(Epub,
               prefixed(epub, {{"META-INF/container.xml", "", "c", "urn:oasis:names:tc:opendocument:xmlns:container"},
                               {"OEBPS/content.opf", "", "o", "http://www.idpf.org/2007/opf"},
                               {"OEBPS/nav.xhtml", "", "h", xhtml},
                               {"OEBPS/ch1.xhtml", "", "h", xhtml}})),
        joined(Daisy3, prefixed(talking.daisy3(), {{"book.ncx", "", "n", "http://www.daisy.org/z3986/2005/ncx/"},
                                                   {"text.xml", "", "d", "http://www.daisy.org/z3986/2005/dtbook/"}})),
        joined(Epub, inPart.epub3()),
        joined(Daisy202, talking.daisy202()),
        joined(Daisy3, talking.daisy3()),
        joined(Docx, {{"word/document.xml", word}}),
        joined(Docx, {{"word/document.xml", deepWord}}),
        joined(Docx, {{"word/document.xml", mergedWord}}),
        joined(Epub, test::Epub{.chapters = {deepBody}}.files()),
        joined(Kdd, {{"001.txt", "One\nA text."}, {"002.txt", "Two"}}),
        joined(Uici, {{"001-news-000.txt", "A title\n"}, {"news-001.txt", "A title\nA text."}}),
        char{Html} + test::xhtmlOf(body),
        // What stands in headings, and a drawing kept whole, nested deeper than a page shows.
        char{Html} +
            test::xhtmlOf("<h2><svg><title>Drawn</title><text>w</text></svg></h2><h3><img src='a.png' alt='P'/>"
                          " and <em>more</em></h3><p><svg><defs><linearGradient id='g'/></defs><rect "
                          "style='fill: url( #g )'/>" +
                          nested(140, "<g>", "<text>Deep</text>", "</g>") + "</svg></p>"),
        char{Text} + std::string("One.\n\nTwo. Three\r\n"),
        char{Text} + "Before.\n" + longParagraph + "\nAfter.\n",
        char{Text} + test::BookFiles{{"cover.png", "P"}, {"book.txt", "One.\nTwo.\n"}}.zipped(),
        char{Html} + test::xhtmlOf("<p>Before.</p><p><em>" + longParagraph.substr(0, 100) + "</em>" + longParagraph +
                                   "</p><p>After.</p>"),
        // Preformatted lines that end in a full stop, a space or nothing, and the words after an emphasis in them.
        joined(Epub, test::Epub{.chapters = {"<pre>\nA line.\n\n  <b>bold</b> and \non\n</pre><p>After.</p>"}}.files()),
    };
}

void tryInput(std::string_view input) {
    if (input.empty())
        return;
    const auto& format = formats[static_cast<unsigned char>(input.front()) % std::size(formats)];
    input.remove_prefix(1);
    const test::BookFiles files = split(input);
    if (format.isArchive && files.empty())
        return;

    static const test::TempFolder folder;
    ust_urlencoding_setOnUrlEncode([](const char* text, char* out, unsigned capacity, int) {
        if (out)
            std::string_view(text).copy(out, capacity);
        return static_cast<int>(std::string_view(text).size());
    });
    const std::filesystem::path book =
        folder.write(format.name, format.isArchive ? files.zipped() : std::string(input));
    if (format.load(book.c_str())) {
        writePages(folder / "page.html");
        stepBothWays({nav_EngineDefault, nav_HeadingLevel3, nav_Page, nav_Time15Seconds});
    }
    ust_reader_free_document();
    if (format.load == ust_reader_load_textUtf8)
        copyZippedText(book, folder / "copy.txt");
}

} // namespace fuzz
