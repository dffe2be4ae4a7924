#include "support/goal.h"

#include "foundation/memory_budget.h"
#include "loaders/daisy202.h"
#include "loaders/epub.h"
#include "loaders/plain_text.h"
#include "office/docx_loader.h"
#include "support/book_builder.h"
#include "support/folders.h"
#include "support/process_memory.h"

#include <functional>
#include <malloc.h>

namespace {

using Loader = std::function<ust::DocumentPtr()>;

/// The most resident memory that a load adds, in a process of its own that starts as this one is now.
double peakOfLoad(const Loader& load, bool withinBudget) {
    const test::ForkedRun run = test::runForked([&] {
        if (!withinBudget)
            return load() != nullptr;
        const ust::MemoryBudget::Scope budget;
        return load() != nullptr;
    });
    return run.succeeded ? static_cast<double>(run.peak) : 0;
}

/// How many percent a budget adds to the peak of a load, against the same load without one; the least of three each.
double budgetsShare(const Loader& load) {
    double counted = 0;
    double uncounted = 0;
    for (int run = 0; run < 3; ++run) {
        const double with = peakOfLoad(load, true);
        const double without = peakOfLoad(load, false);
        counted = run == 0 ? with : std::min(counted, with);
        uncounted = run == 0 ? without : std::min(uncounted, without);
    }
    return uncounted > 0 ? 100 * (counted / uncounted - 1) : 100;
}

/// Paragraphs of some 20 words with inline markup, as a long novel has them.
std::string paragraphs(int count) {
    std::string body;
    for (int paragraph = 0; paragraph < count; ++paragraph) {
        body += "<p id='p" + std::to_string(paragraph) +
                "'>Some <em>words</em> of prose, and <a href='#p0'>more of them</a>, to be read aloud, "
                "with <span lang='fr'>un mot</span> in another language and a number, " +
                std::to_string(paragraph) + ".</p>\n";
    }
    return body;
}

std::string docx(int paragraphs) {
    std::string body;
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph)
        body += "<w:p><w:r><w:t xml:space='preserve'>Some words of prose, and </w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
                "<w:t>more of them</w:t></w:r><w:r><w:t>, to be read aloud.</w:t></w:r></w:p>";
    return test::BookFiles{
        {"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType='application/vnd."
                                "openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"},
        {"word/document.xml", "<w:document xmlns:w='w'><w:body>" + body + "</w:body></w:document>"},
    }
        .zipped();
}

std::string talkingBook(int chapters, int phrases) {
    test::TalkingBook book;
    for (int chapter = 0; chapter < chapters; ++chapter) {
        test::TalkingBook::Chapter& added = book.chapters.emplace_back();
        for (int phrase = 0; phrase < phrases; ++phrase)
            added.phrases.push_back({"Some words of a phrase, " + std::to_string(phrase) + ".", 0.5});
    }
    return book.daisy202().zipped();
}

std::string prose(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes)
        text += "Some words of prose, and more of them, to be read aloud.\n\n";
    return text;
}

} // namespace

LQ_GOAL(Budget) {
    const test::TempFolder folder;
    std::vector<std::string> chapters(200, paragraphs(500));
    const std::string epub = folder.write("book.epub", test::Epub{.chapters = chapters}.files().zipped());
    chapters = {};
    const std::string daisy = folder.write("talking.zip", talkingBook(100, 1000));
    const std::string office = folder.write("book.docx", docx(100'000));
    const std::string text = folder.write("book.txt", prose(16 << 20));
    malloc_trim(0);

    const std::pair<const char*, Loader> books[] = {
        {"an EPUB of 100,000 paragraphs", [&] { return ust::loadEpubDocument(epub); }},
        {"a DAISY book of 100,000 phrases", [&] { return ust::loadDaisy202DocumentZip(daisy); }},
        {"a DOCX of 100,000 paragraphs", [&] { return ust::loadDocxDocument(office); }},
        {"16 MB of plain text", [&] { return ust::loadPlainTextUTF8Document(text); }},
    };
    for (const auto& [name, load] : books)
        goal.atMost(std::string("percent of peak memory that the budget adds to a load, ") + name, budgetsShare(load),
                    1);
}
