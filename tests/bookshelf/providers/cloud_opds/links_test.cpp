#include "bookshelf/providers/support/sample_providers.h"
#include "core/http.h"
#include "core/network_manager.h"

namespace {

using namespace bs::dll;
using test::HttpReply;
using test::itemsOf;

/// A catalogue whose feeds link to its own pages, relative or not, to a server of another origin and to places that
/// are not on the web. Only the catalogue may see the reader's token.
class CatalogueLinks : public test::SampleProviders {
protected:
    CatalogueLinks() {
        serveCatalogueSignIn();
        for (const char* path : {"/book.epub", "/shelf/books/emma.epub"}) {
            server.on("GET", path, HttpReply{smallEpub()});
            elsewhere.on("GET", path, HttpReply{smallEpub()});
        }
        server.on("GET", "/shelf/moved.epub", HttpReply::redirect(elsewhere.url("/book.epub")));
        elsewhere.on("GET", "/list", HttpReply{R"({"publications": []})"});
        elsewhere.on("GET", "/about", HttpReply{R"({"groups": []})"});
        start("cloud_opds");
    }

    /// The Authorization header of each request for `path`.
    static std::vector<std::string> authorizationsOf(const test::HttpServer& origin, const std::string& path) {
        std::vector<std::string> headers;
        for (const test::HttpRequest& request : origin.requests(path))
            headers.push_back(request.header("Authorization"));
        return headers;
    }

    test::HttpServer elsewhere;
    test::TempFolder local;
};

const Category& entryNamed(const Category& menu, const std::string& name) {
    for (const Category* entry : itemsOf(menu.children)) {
        if (entry->name == name)
            return *entry;
    }
    throw std::runtime_error("no entry " + name);
}

std::vector<std::string> namesOf(const Category& menu) {
    std::vector<std::string> names;
    for (const Category* entry : itemsOf(menu.children))
        names.emplace_back(entry->name);
    return names;
}

TEST_F(CatalogueLinks, AreResolvedFollowedOnlyOnTheWebAndGetTheTokenOnlyAtTheCatalogue) {
    // Read as a feed, this file would show as a book.
    const std::string secret =
        local.write("secret.json", R"({"publications": [{"metadata": {"title": "Secret"}}]})").string();
    const std::string link = R"({"title": "%1", "href": "x", "properties": {"href": "%2"}})";
    const auto linkTo = [&](const std::string& title, const std::string& href) {
        return QString::fromStdString(link).arg(title.c_str(), href.c_str()).toStdString();
    };
    serve("GET", "/shelf/nav",
          R"({"groups": [{"links": [)" + linkTo("Near", "sub.json") + ',' + linkTo("Top", "/top.json?a=1") + ',' +
              linkTo("Away", elsewhere.url("/list")) + ',' + linkTo("File", "file://" + secret + "?") + ',' +
              linkTo("Transfer", "ftp://127.0.0.1/list") + ',' + linkTo("Script", "javascript:alert(1)") + "]}]}");
    serve("GET", "/top.json", R"({"publications": []})");
    serve("GET", "/shelf/sub.json",
          QString(R"({"publications": [
        {"metadata": {"title": "Emma"}, "images": [{"href": "covers/emma.jpg"}],
         "links": [{"rel": "self", "href": "emma.json"},
                   {"rel": "http://opds-spec.org/acquisition", "href": "books/emma.epub", "type": "application/epub+zip"},
                   {"rel": "http://opds-spec.org/acquisition", "href": "moved.epub", "type": "application/epub+zip"}]},
        {"metadata": {"title": "Faraway"}, "images": [{"href": "file:///etc/cover.jpg"}],
         "links": [{"rel": "self", "href": "%1"},
                   {"rel": "http://opds-spec.org/acquisition", "href": "%2", "type": "application/epub+zip"},
                   {"rel": "http://opds-spec.org/acquisition", "href": "file:///etc/passwd", "type": "application/epub+zip"}]}]})")
              .arg(elsewhere.url("/about").c_str(), elsewhere.url("/book.epub").c_str())
              .toStdString());
    serve("GET", "/shelf/emma.json", R"({"groups": []})");
    ASSERT_TRUE(host.login("opds2", "**SET_TOKEN**", "token"));

    // Of the navigation, only what leads to the web is offered, each link resolved against the feed's address.
    const Category& menu = *host.categories("opds2", "/shelf/nav");
    EXPECT_EQ(namesOf(menu), (std::vector<std::string>{"Near", "Top", "Away"}));
    EXPECT_EQ(entryNamed(menu, "Near").filter, "Z" + server.url("/shelf/sub.json"));
    EXPECT_EQ(entryNamed(menu, "Top").filter, "Z" + server.url("/top.json?a=1"));

    const SearchResult& near = *host.search("opds2", "", entryNamed(menu, "Near").filter);
    ASSERT_EQ(server.requests("/shelf/sub.json").size(), 1);
    EXPECT_EQ(server.requests("/shelf/sub.json")[0].parameter("size"), "10");
    host.search("opds2", "", entryNamed(menu, "Top").filter);
    EXPECT_EQ(server.requests("/top.json").at(0).parameter("a"), "1");
    host.search("opds2", "", entryNamed(menu, "Away").filter);
    EXPECT_EQ(authorizationsOf(server, "/shelf/sub.json"), std::vector<std::string>{"Bearer token"});
    EXPECT_EQ(authorizationsOf(server, "/top.json"), std::vector<std::string>{"Bearer token"});
    EXPECT_EQ(authorizationsOf(elsewhere, "/list"), std::vector<std::string>{""});

    // A list that a filter of another form names is asked for nowhere, and the search fails rather than showing it.
    for (const std::string& filter :
         {"Zfile://" + secret + "?", std::string("Zftp://127.0.0.1/list"), std::string("Z")}) {
        const SearchResult* refused = host.search("opds2", "", filter.c_str());
        ASSERT_NE(refused, nullptr) << filter;
        EXPECT_EQ(refused->pageNum, -1) << filter;
        EXPECT_EQ(refused->books, nullptr) << filter;
    }

    const auto books = itemsOf(near.books);
    ASSERT_EQ(books.size(), 2);
    const Book& emma = *books[0];
    const Book& faraway = *books[1];
    EXPECT_EQ(emma.thumbnailUrl, server.url("/shelf/covers/emma.jpg"));
    EXPECT_STREQ(faraway.thumbnailUrl, "");
    const auto emmaFiles = itemsOf(emma.locations);
    ASSERT_EQ(emmaFiles.size(), 2);
    EXPECT_EQ(emmaFiles[0]->url, server.url("/shelf/books/emma.epub"));
    ASSERT_EQ(itemsOf(faraway.locations).size(), 1) << "the file: link is no location";

    host.bookInfo(emma);
    host.bookInfo(faraway);
    EXPECT_EQ(authorizationsOf(server, "/shelf/emma.json"), std::vector<std::string>{"Bearer token"});
    EXPECT_EQ(authorizationsOf(elsewhere, "/about"), std::vector<std::string>{""});

    // The catalogue's own file is fetched with the token; another origin's, linked or reached by a redirect, without.
    EXPECT_TRUE(downloadsAndOpens(emma));
    EXPECT_TRUE(downloadsAndOpens(emma, emmaFiles[1]));
    EXPECT_TRUE(downloadsAndOpens(faraway));
    EXPECT_EQ(authorizationsOf(server, "/shelf/books/emma.epub"), std::vector<std::string>{"Bearer token"});
    EXPECT_EQ(authorizationsOf(server, "/shelf/moved.epub"), std::vector<std::string>{"Bearer token"});
    EXPECT_EQ(authorizationsOf(elsewhere, "/book.epub"), (std::vector<std::string>{"", ""}));
    for (const test::HttpRequest& request : elsewhere.requests())
        EXPECT_EQ(request.header("Authorization"), "") << request.target;
}

TEST_F(CatalogueLinks, AFeedPastItsBoundsFailsTheSearchAndSaysWhy) {
    ASSERT_TRUE(host.login("opds2", "**SET_TOKEN**", "token"));
    bs::NetworkManager::dripWindowMs = 400;
    server.on("GET", "/packed", HttpReply::packedBomb(16 << 20, 256));
    server.on("GET", "/drip", HttpReply{.drip = std::chrono::milliseconds(20), .withoutLength = true});
    for (const auto& [path, told] :
         {std::pair{"/packed", bs::answerTooLarge}, {"/drip", bs::libraryStoppedAnswering}}) {
        const SearchResult* page = host.search("opds2", "", ("Z" + server.url(path)).c_str());
        ASSERT_NE(page, nullptr) << path;
        EXPECT_EQ(page->books, nullptr) << path;
        EXPECT_STREQ(page->message, told) << path << " page " << page->pageNum << " count " << page->count;
    }
    bs::NetworkManager::restoreTransferLimits();

    // A feed that moved answers at its new address, and a good page says nothing.
    server.on("GET", "/old", {.status = 301, .headers = {{"Location", "/shelf/nav/"}}});
    serve("GET", "/shelf/nav/", R"({"publications": [{"metadata": {"title": "Emma"}}]})");
    const SearchResult* moved = host.search("opds2", "", ("Z" + server.url("/old")).c_str());
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->count, 1);
    EXPECT_EQ(moved->message, nullptr);
}

} // namespace
