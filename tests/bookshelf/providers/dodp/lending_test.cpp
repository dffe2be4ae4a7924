#include "bookshelf/support/test_host.h"
#include "support/book_builder.h"
#include "support/daisy_online_service.h"

#include <ust/load.h>

#include <gmock/gmock.h>

namespace {

using namespace bs::dll;
using namespace test;
namespace fs = std::filesystem;

bool opens(const Location& location) {
    if (std::string_view(location.mimetype) != "application/epub+dodp")
        return ust_reader_load(location.url, location.mimetype);
    return ust_reader_load_epub_folder(fs::path(location.url).parent_path().parent_path().c_str());
}

/// A loan from beginning to end, through the engine's flat functions.
class Lending : public testing::Test {
protected:
    Lending() {
        host.addProvider({.id = "library", .implementationId = "external/dodp", .url = service.url()});
        host.start();
    }
    ~Lending() override { host.stop(); }

    void offer(const std::string& id, const std::string& format, const BookFiles& files, const char* mimeType) {
        service.items[id] = {.title = "Война " + id, .format = format, .resources = {}};
        for (const auto& [name, content] : files)
            service.items[id].resources.push_back({name, content, mimeType});
        service.lists["new"].push_back(id);
    }

    /// The books of the list, with their information.
    std::vector<Book*> signInAndBrowse() {
        EXPECT_TRUE(host.login("library", "ann", service.password.c_str()));
        std::vector<Book*> books;
        for (const Book* listed : itemsOf(host.search("library", "", "new")->books))
            books.push_back(host.bookInfo(*listed));
        return books;
    }

    DaisyOnlineService service;
    TestHost host;
};

TEST_F(Lending, BooksOfEveryFormOpenAndAreReturnedWithOneRequest) {
    const TalkingBook talking{.chapters = {{.phrases = {{"Chapter one", 0}, {"Once upon a time", 0}}}}};
    const BookFiles epub = Epub{.chapters = {"<p>Once upon a time</p>"}}.files();
    offer("daisy2", "Daisy 2.02", talking.daisy202(), "text/html");
    offer("daisy3", "ANSI/NISO Z39.86-2005", talking.daisy3(), "text/xml");
    offer("unpacked", "EPUB 3.0", epub, "text/xml");
    offer("packed", "EPUB", {{"book.epub", epub.zipped()}}, "application/epub+zip");
    for (const Book* book : signInAndBrowse())
        ASSERT_EQ(host.download(*book)->state, DownloadState::Complete) << book->title;

    const auto borrowed = host.localBooks();
    ASSERT_EQ(borrowed.size(), 4u);
    for (const Book* book : borrowed) {
        EXPECT_TRUE(opens(*book->locations)) << book->locations->url;
        EXPECT_TRUE(host.deleteBook(*book->locations));
    }
    // Each search is a round trip; the last one gives a further return the time to show.
    for (int round = 0; round < 1000 && service.calls("returnContent").size() < borrowed.size(); ++round)
        host.search("library", "", "new");
    host.search("library", "", "new");
    EXPECT_THAT(service.calls("returnContent"),
                testing::UnorderedElementsAre("returnContent daisy2", "returnContent daisy3", "returnContent unpacked",
                                              "returnContent packed"));
}

TEST_F(Lending, ADescriptorStaysPrivateInTheLibrary) {
    offer("daisy2", "Daisy 2.02", {}, "");
    const Book* book = signInAndBrowse().at(0);
    ASSERT_EQ(host.download(*book, book->locations->next)->state, DownloadState::Complete);
    const fs::path descriptor = host.localBooks().at(0)->locations->url;
    EXPECT_EQ(descriptor.extension(), ".vuv");
    EXPECT_EQ(fs::status(descriptor).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace
