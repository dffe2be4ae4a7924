#include "app/library/catalogue.h"

#include "support/book_builder.h"

namespace test {
namespace {

std::string titleOf(int number) {
    return (number < 10 ? "Volume 0" : "Volume ") + std::to_string(number);
}

std::string feedOf(int first, int last, const std::string& filesUrl) {
    std::string books;
    for (int number = first; number <= last; ++number) {
        const std::string id = std::to_string(number);
        books += std::string(books.empty() ? "" : ",") + R"({"metadata":{"identifier":")" + id + R"(","title":")" +
                 titleOf(number) + R"(","author":"Ann Author"},"links":[{"rel":"http://opds-spec.org/acquisition",)" +
                 R"("type":"application/epub+zip","href":")" + filesUrl + id + R"("}]})";
    }
    return R"({"publications":[)" + books + "]}";
}

} // namespace

HttpReply CatalogueTest::bookFile(const std::string& title) {
    return {Epub{.title = title,
                 .chapters = {"<h1>Dawn</h1><p>The lamp was lit.</p>", "<h1>Dusk</h1><p>The lamp went out.</p>"}}
                .files()
                .zipped()};
}

void CatalogueTest::addCatalogue(const std::vector<std::pair<std::string, std::string>>& settings, bool enabled,
                                 const std::vector<std::string>& moreCategories) {
    std::vector<std::string> categories{
        categoryJson("Search", "Sbooks",
                     {{"default_search", "1"},
                      {"type", "search_result"},
                      {"search_result_type", "B"},
                      {"advFilterCount", "1"},
                      {"advFilterName0", "Language|lang"},
                      {"advFilterItems0", "English|en;Swedish|sv"}}),
        categoryJson("Fiction", "", {}, {categoryJson("All books", "Xbooks", {{"search_result_type", "B"}})}),
        categoryJson("My loans", "Xissued", {{"search_result_type", "B"}}),
    };
    categories.insert(categories.end(), moreCategories.begin(), moreCategories.end());
    addLibrary({"Town Library", "external/opds2", server.url("/"), categoryJson("", "", settings, categories), "book",
                enabled});
    configuration += "opds_reachability_url=" + server.url("/reachable") + '\n';
    server.on("GET", "/reachable", HttpReply{});
    // The catalogue's own feed, by which a sign-in knows that the catalogue answers.
    server.on("GET", "/", HttpReply{R"({"publications":[]})"});
    const std::string filesUrl = files.url("/file/");
    server.on("GET", "/books", [filesUrl](const HttpRequest& request) {
        const int page = std::stoi(request.parameter("page"));
        return HttpReply{feedOf(page * 10 - 9, std::min(page * 10, 29), filesUrl)};
    });
    server.on("GET", "/issued", HttpReply{feedOf(7, 7, filesUrl)});
    files.on("GET", "/file/*", [](const HttpRequest& request) {
        return bookFile(titleOf(std::stoi(request.path.substr(request.path.rfind('/') + 1))));
    });
}

void CatalogueTest::addLendingLibrary() {
    const std::string api = server.url("/lending/api/");
    addLibrary({"Lending Library", "contentmeta2/calibre", server.url("/lending/"),
                categoryJson("", "", {{"apiUrl", api}, {"providerIdentifier", "shelf"}},
                             {categoryJson("My loans", "bookshelf", {{"search_result_type", "B"}})})});
    server.on("POST", "/lending/api/user/auth", HttpReply{"T0KEN"});
    // The loans are a list of ids, and the catalogue tells of each.
    server.on("GET", "/lending/api/user/bookshelf", HttpReply{"7"});
    server.on("GET", "/lending/shelf/lookup",
              HttpReply{R"([{"title":"Volume 07","author":"Ann Author","localid":"7","locations":[[")" +
                        files.url("/file/7") + R"(",9.9,"application/epub+zip"]]}])"});
    server.on("GET", "/lending/api//book/7/return", HttpReply{"[]"});
}

void CatalogueTest::openBooks() {
    chooseFromSideMenu("Town Library");
    signInWithToken("token");
    chooseRow("Fiction");
    chooseRow("All books");
    seeFocusOn("Volume 01");
}

void CatalogueTest::startDownload(const std::string& title) {
    chooseRow(title);
    see("Book Information");
    pressButton("Download");
}

} // namespace test
