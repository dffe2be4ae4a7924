#include "foundation/memorystream.h"
#include "office/docx_html_generator.h"
#include "office/docx_loader.h"
#include "support/book_builder.h"
#include "support/goal.h"

namespace {

/// `pattern` is repeated with each "#" standing for its number.
std::string numbered(std::string_view pattern, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) {
        for (const char c : pattern)
            all += c == '#' ? std::to_string(i) : std::string(1, c);
    }
    return all;
}

constexpr char plainNumbering[] = "<w:num w:numId='1'><w:lvl w:ilvl='0'><w:numFmt w:val='decimal'/></w:lvl></w:num>";

double secondsToShow(const std::string& body, const std::string& numberings = plainNumbering,
                     const std::string& styles = "") {
    const std::string package =
        test::BookFiles{
            {"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType='application/vnd."
                                    "openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"},
            {"word/numbering.xml", "<w:numbering xmlns:w='w'>" + numberings + "</w:numbering>"},
            {"word/styles.xml", "<w:styles xmlns:w='w'>" + styles + "</w:styles>"},
            {"word/document.xml", "<w:document xmlns:w='w'><w:body>" + body + "</w:body></w:document>"},
        }
            .zipped();
    return bench::seconds([&] {
        const auto document = ust::loadDocxDocument(std::make_shared<ust::memorystream>(package));
        const auto generator = std::make_shared<ust::DocxHTMLGenerator>();
        generator->markWords = true;
        generator->attach(*document);
        for (std::size_t page = 0; page < generator->pages().size(); ++page)
            benchmark::DoNotOptimize(generator->pageBody(page));
        generator->detach();
    });
}

} // namespace

/// Work that grows with the square would take 100 times as long. The larger books also outgrow the processor's caches.
LQ_GOAL(Docx) {
    const auto grows = [&](const std::string& what, const std::string& around, std::string_view pattern) {
        const auto seconds = [&](int count) {
            return secondsToShow('<' + around + '>' + numbered(pattern, count) + "</" + around + '>');
        };
        goal.atMost("time for 10 times the " + what, seconds(50'000) / seconds(5'000), 30);
    };
    grows("runs in a paragraph", "w:p", "<w:r><w:rPr><w:b/></w:rPr><w:t>bo</w:t></w:r><w:r><w:t>ld #. </w:t></w:r>");
    grows("list items", "w:sdt", "<w:p><w:pPr><w:numId w:val='1'/></w:pPr><w:r><w:t>item #</w:t></w:r></w:p>");
    grows(
        "internal links", "w:sdt",
        "<w:p><w:bookmarkStart w:name='b#'/><w:hyperlink w:anchor='b#'><w:r><w:t>see</w:t></w:r></w:hyperlink></w:p>");
}

/// Each style is resolved once, however long the chain of styles that it is based on.
LQ_GOAL(DocxStyleChains) {
    const auto seconds = [](int count) {
        const std::string body = "<w:p><w:pPr><w:pStyle w:val='s0'/></w:pPr><w:r><w:t>text</w:t></w:r></w:p>";
        // Each is based on the next.
        std::string linked;
        for (int i = 0; i < count; ++i)
            linked += "<w:style w:type='paragraph' w:styleId='s" + std::to_string(i) + "'><w:basedOn w:val='s" +
                      std::to_string(i + 1) + "'/></w:style>";
        return secondsToShow(body, plainNumbering, linked);
    };
    goal.atMost("time for 10 times the styles in a chain", seconds(20'000) / seconds(2'000), 30);
}

/// A list label whose pattern repeats its number, in a file of two kilobytes, makes no more text than a label that the
/// word processor writes.
LQ_GOAL(DocxListLabels) {
    std::string repeatedNumber;
    for (int i = 0; i < 1000; ++i)
        repeatedNumber += "%1%1%1%1%1%1%1%1%1%1";
    const auto level = [](const std::string& format, const std::string& text) {
        return "<w:abstractNum w:abstractNumId='1'><w:lvl w:ilvl='0'><w:start w:val='32767'/><w:numFmt w:val='" +
               format + "'/><w:lvlText w:val='" + text +
               "'/></w:lvl></w:abstractNum><w:num w:numId='1'>"
               "<w:abstractNumId w:val='1'/></w:num>";
    };
    const std::string items =
        numbered("<w:p><w:pPr><w:numPr><w:numId w:val='1'/></w:numPr></w:pPr><w:r><w:t>item #</w:t></w:r></w:p>", 4);
    goal.atMost("time for four items whose labels repeat their numbers 10,000 times",
                secondsToShow(items, level("chicago", repeatedNumber)) / secondsToShow(items, level("chicago", "%1.")),
                10);
}
