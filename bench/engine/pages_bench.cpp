#include "support/goal.h"

#include "engine/support/page_host.h"
#include "support/book_builder.h"

#include <random>

namespace {

/// Each chapter has ten links to the next one and shows one picture.
std::filesystem::path writeBook(const test::TempFolder& folder, int chapters, std::size_t pictureSize) {
    test::Epub book;
    for (int chapter = 1; chapter <= chapters; ++chapter) {
        const std::string next = "ch" + std::to_string(chapter % chapters + 1) + ".xhtml";
        std::string body = "<h1 id='top'>Chapter</h1><img src='picture.png' alt='A picture'/>";
        for (int paragraph = 0; paragraph < 10; ++paragraph)
            body += "<p>Some words to read. And some more, with <a href='" + next + "#top'>a note</a> to them.</p>";
        book.chapters.push_back(body);
    }
    test::BookFiles files = book.files();
    std::string& picture = files["OEBPS/picture.png"];
    picture.resize(pictureSize);
    std::ranges::generate(picture, std::minstd_rand());
    return folder.write("book.epub", files.zipped());
}

struct Times {
    double load;
    double firstPage;
};

Times timesOf(int chapters, std::size_t pictureSize) {
    const test::TempFolder folder;
    const auto book = writeBook(folder, chapters, pictureSize);
    test::PageHost host;
    const auto showFirstPage = [&] {
        host.layOut();
        host.body();
    };
    return {bench::seconds([&] { host.load(book); }), bench::seconds(showFirstPage)};
}

} // namespace

LQ_GOAL(Pages) {
    const Times small = timesOf(200, 100);
    const Times large = timesOf(2000, 100);
    goal.atMost("layout and first page against the load", large.firstPage / large.load, 1.5);
    goal.atMost("time for 10 times the chapters and links", large.firstPage / small.firstPage, 12);
    goal.atMost("time with 200 MB of pictures against none", timesOf(200, 1 << 20).firstPage / small.firstPage, 3);
}
