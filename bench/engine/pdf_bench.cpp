#include "support/goal.h"

#include "support/folders.h"
#include "support/pdf_builder.h"

#include <glib.h>
#include <ust/load.h>
#include <ust/reader.h>

namespace {

/// A book of 400 pages, each a page of prose.
test::Pdf longBook() {
    test::Pdf book;
    for (int page = 0; page < 400; ++page) {
        std::vector<std::string> lines;
        for (int line = 0; line < 50; ++line)
            lines.push_back("Line " + std::to_string(line) + " of page " + std::to_string(page) +
                            ", with the words that a page of a novel holds.");
        book.pages.push_back(test::pageOfLines(lines));
        book.outline.push_back({u"Chapter", page});
    }
    return book;
}

/// A word of its own for each number.
std::string wordOf(int number) {
    std::string word = "se";
    for (; number > 0; number /= 26)
        word += static_cast<char>('a' + number % 26);
    return word;
}

/// A book in English of 100 pages whose lines each end in a word that the next goes on with, each a word of its own
/// (`cut`) or one written whole within a line.
test::Pdf bookOfCutWords(bool cut) {
    test::Pdf book{.entries = "/Lang(en-US)"};
    for (int page = 0; page < 100; ++page) {
        std::vector<std::string> lines;
        for (int line = 0; line < 50; ++line)
            lines.push_back(std::string(cut ? "ing" : "ing.") + " Line " + std::to_string(line) + " of page " +
                            std::to_string(page) + ", with all the words that it holds, is " +
                            wordOf(page * 50 + line) + (cut ? "-" : "."));
        book.pages.push_back(test::pageOfLines(lines));
    }
    return book;
}

double secondsToLoad(const std::string& path) {
    return bench::seconds(
        [&] {
            ust_reader_load(path.c_str(), "application/pdf");
            ust_reader_free_document();
        },
        10);
}

double secondsToRun(std::vector<const char*> command) {
    command.push_back(nullptr);
    return bench::seconds(
        [&] {
            g_spawn_sync(nullptr, const_cast<char**>(command.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr);
        },
        10);
}

} // namespace

/// Poppler's own reading of the text is the floor. Before the words were read through Poppler's word list, each file
/// was opened once, and the load took 2.01 to 2.03 times as long as that floor, the best of ten loads each time.
LQ_GOAL(Pdf) {
    const test::TempFolder folder;
    const std::string path = folder.write("book.pdf", longBook().bytes()).string();
    goal.atMost("time to load a book of 400 pages against pdftotext -raw",
                secondsToLoad(path) / secondsToRun({"pdftotext", "-raw", path.c_str(), "/dev/null"}), 2.03);

    // Each word that goes on in the next line is joined in steps of its own: each looked up in the document's own
    // words, and in the dictionary of its language where the system has one, read for those words. With the
    // system's English, 1.14 to 1.18, and 1.24 to 1.27 in turns of 20 loads of each, while the patterns that the
    // words match were picked by a sorted list of every piece of every word; picked from the patterns' beginnings, 1.08
    // to 1.09 in the same turns.
    const std::string cut = folder.write("cut.pdf", bookOfCutWords(true).bytes()).string();
    const std::string whole = folder.write("whole.pdf", bookOfCutWords(false).bytes()).string();
    goal.atMost("time to load a book whose every line ends in a cut word against the same book without them",
                secondsToLoad(cut) / secondsToLoad(whole), 1.3);
}
