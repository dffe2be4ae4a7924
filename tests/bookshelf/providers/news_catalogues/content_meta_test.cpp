#include "bookshelf/providers/support/provider_test_base.h"
#include "core/deployment.h"
#include "support/http_server.h"

namespace {

using namespace bs::ContentProvider;
using namespace test;
using bs::Content::Book;

constexpr char bookJson[] = R"({"id": "7", "title": "Emma", "author": "Austen", "metadata": [
    {"local_id": "42", "meta_nvp": [{"name": "n", "value": "v"}],
     "locations": [{"url": "u", "mime_type": "text/plain", "size": 1234.9}, {"size": "5"}]},
    {"local_id": "unread"}]})";

class Catalogue : public ProviderTestBase {
protected:
    BookProviderImplementation& open(const QString& iid = "contentmeta/book/epubbooks") {
        provider = makeProvider(iid, server.url());
        return dynamic_cast<BookProviderImplementation&>(*provider);
    }

    HttpServer server;
    std::unique_ptr<Implementation> provider;
};

TEST_F(Catalogue, ListsAndSearchesByPath) {
    auto& catalogue = open();
    server.on("GET", "/list/*", HttpReply{std::string("[") + bookJson + R"(, 3, {"title": "Bare", "metadata": []}])"});
    const auto books = resultOf(catalogue.search({"", "", "", "other", 2})).items;
    EXPECT_EQ(server.requests().back().target, "/list/library//default/2/");
    ASSERT_EQ(books.size(), 3);
    EXPECT_EQ(books[0].id + books[0].author + books[0].localId + books[0].metaValue("n"), "7Austen42v");
    ASSERT_EQ(books[0].locations.size(), 2);
    EXPECT_EQ(books[0].locations[0].size, 1234);
    EXPECT_EQ(books[0].locations[1].size, 0);
    EXPECT_EQ(books[1].title + books[2].title, "Bare");

    // Only a list on 200 is the service's: neither one on an error nor a page in its place is, and those fail.
    for (const HttpReply& unanswered : {HttpReply::withStatus(500, std::string("[") + bookJson + ']'),
                                        HttpReply{"<html><body>Guest Wi-Fi</body></html>"}}) {
        server.on("GET", "/search/*", unanswered);
        EXPECT_TRUE(endsCanceled(catalogue.search({"poetry", "ab?ab>a", "", "library"})));
    }
    server.on("GET", "/search/*", HttpReply{"[]"});
    EXPECT_TRUE(resultOf(catalogue.search({"poetry", "ab?ab>a", "", "library"})).items.isEmpty());
    EXPECT_EQ(server.requests().back().target, "/search/library/poetry/YWI/YWI+YQ==/default/1/");
}

TEST_F(Catalogue, ARequestReplacesOnlyOneOfItsOwnKind) {
    auto& catalogue = open();
    server.on("GET", "/list/*", HttpReply{std::string("[") + bookJson + ']'});
    server.on("GET", "/view/library/7/", HttpReply{bookJson});
    Book book;
    book.id = "7";
    const auto replaced = catalogue.search({});
    const auto list = catalogue.search({});
    EXPECT_EQ(resultOf(catalogue.getBookInfo(book)).title, "Emma");
    EXPECT_EQ(resultOf(list).items.size(), 1);
    EXPECT_TRUE(endsCanceled(replaced));

    book.id = "unknown";
    EXPECT_EQ(resultOf(catalogue.getBookInfo(book)).id, "");
}

TEST_F(Catalogue, EqualTitlesGetTheirOwnFilesAndGutenbergNamesItself) {
    bs::Deployment::setValue("contact_url", "https://example.org/contact");
    server.on("GET", "/file", HttpReply{"text"});
    Book book;
    book.title = "A/B: C";
    book.author = "X Y";
    const bs::Content::Location location{QString::fromStdString(server.url("/file"))};
    const std::unique_ptr<bs::FileDownload> first(open().getFileDownload(book, location));
    const std::unique_ptr<bs::FileDownload> second(open("contentmeta/book/gutenberg").getFileDownload(book, location));
    ASSERT_TRUE(completes(*first) && completes(*second));
    EXPECT_EQ(readFile(work / "X_Y_-_AB_C.book"), "text");
    EXPECT_NE(first->file.fileName(), second->file.fileName());
    EXPECT_EQ(server.requests().back().header("User-Agent"), "QuorvinBookshelf(+https://example.org/contact)");
}

} // namespace
