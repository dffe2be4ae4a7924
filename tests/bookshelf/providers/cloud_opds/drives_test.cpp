#include "bookshelf/providers/support/sample_providers.h"
#include "support/book_builder.h"

#include <set>

namespace {

using namespace bs::dll;
using test::HttpReply;
using test::HttpRequest;
using test::itemsOf;
using test::valueOf;

class Drives : public test::SampleProviders {
protected:
    Drives() {
        bs_setDeploymentValue("google_drive_files_url", server.url("/files/").c_str());
        start("cloud_opds");
    }

    /// The service answers with the reader's list, which may be empty.
    void signIn(const std::string& providerId, const std::string& path, const std::string& welcome) {
        server.on("GET", path, HttpReply{welcome});
        ASSERT_TRUE(host.login(providerId, "**SET_TOKEN**", "token"));
    }

    /// Asks for pages as the host does: until one is short.
    std::vector<Book*> allBooks(const std::string& providerId, const char* filter) {
        std::vector<Book*> books;
        for (int page = 1; std::ssize(books) == (page - 1) * 10; ++page)
            std::ranges::copy(itemsOf(host.search(providerId, "", filter, page)->books), std::back_inserter(books));
        return books;
    }

    static std::string joined(int first, int end, const std::function<std::string(int)>& item) {
        std::string text;
        for (int i = first; i < end; ++i)
            text += (i == first ? "" : ",") + item(i);
        return text;
    }
};

TEST_F(Drives, GoogleDriveListsEverySupportedFileOnceFromOneFetchOfEachPart) {
    signIn("drive", "/files", R"({"kind": "drive#fileList", "files": []})");
    server.on("GET", "/files", [](const HttpRequest& request) {
        const int first = std::stoi("0" + request.parameter("pageToken"));
        const int end = std::min(first + 1000, 2500);
        const std::string files = joined(first, end, [](int i) {
            const bool isBook = i % 7 == 0 && i / 1000 != 1;
            return R"({"name": "Ωμέγα.epub", "id": "f)" + std::to_string(i) + R"(", "mimeType": ")" +
                   (isBook ? "application/epub" : "image/jpeg") + R"("})";
        });
        return HttpReply{R"({"files": [)" + files +
                         (end < 2500 ? R"(], "nextPageToken": ")" + std::to_string(end) + R"("})" : "]}")};
    });
    const auto books = allBooks("drive", "cat_filesF1¤A¤B");
    std::set<std::string> ids;
    for (const Book* book : books)
        ids.insert(book->id);
    EXPECT_EQ(books.size(), 215);
    EXPECT_EQ(ids.size(), 215);
    ASSERT_EQ(server.requests("/files").size(), 1 + 3);
    EXPECT_EQ(server.requests("/files")[1].parameter("q"),
              R"(parents in "F1" and mimeType != 'application/vnd.google-apps.folder' and trashed=false)");

    server.on("GET", "/files/f0", HttpReply{.body = smallEpub(), .cutAfter = 100});
    EXPECT_EQ(host.download(*books.at(0))->state, DownloadState::Failed);
    server.on("GET", "/files/f0", HttpReply{smallEpub()});
    EXPECT_TRUE(downloadsAndOpens(*books.at(0)));
    EXPECT_EQ(server.requests("/files/f0").at(1).query, "alt=media");
    EXPECT_EQ(server.requests("/files/f0").at(1).header("Authorization"), "Bearer token");

    // A drive may send the bytes from a host of its own, which learns nothing of the sign-in.
    test::HttpServer content;
    content.on("GET", "/bytes", HttpReply{smallEpub()});
    const std::string elsewhere =
        QString::fromStdString(content.url("/bytes")).replace("127.0.0.1", "localhost").toStdString();
    const std::string path = "/files/" + std::string(books.at(1)->localId);
    server.on("GET", path, HttpReply{.status = 307, .headers = {{"Location", elsewhere}}});
    EXPECT_TRUE(downloadsAndOpens(*books.at(1)));
    EXPECT_EQ(server.requests(path).at(0).header("Authorization"), "Bearer token");
    ASSERT_EQ(content.requests().size(), 1);
    EXPECT_EQ(content.requests()[0].header("Authorization"), "");
}

TEST_F(Drives, ClassroomSkipsAForbiddenFileAndExportsDocuments) {
    signIn("classroom", "/courses", "{}");
    serve("GET", "/courses",
          R"({"courses": [{"id": "c", "name": "Biology", "section": "7B", "courseState": "ACTIVE"}, {"id": "old"}]})");
    const auto courses = itemsOf(host.categories("classroom", "default")->children);
    ASSERT_EQ(courses.size(), 1);
    EXPECT_STREQ(courses[0]->name, "Biology - 7B");

    const std::string files = joined(0, 15, [](int i) {
        return R"({"driveFile": {"driveFile": {"title": "Essay", "id": "f)" + std::to_string(i) + R"("}}})";
    });
    serve("GET", "/courses/c/courseWorkMaterials",
          R"({"courseWorkMaterial": [{"title": "Week 1", "materials": [)" + files +
              R"(, {"link": {"url": "https://site.example"}}]}]})");
    serve("GET", "/files/*", R"({"name": "Essay", "mimeType": "application/vnd.google-apps.document"})");
    server.on("GET", "/files/f3", HttpReply::withStatus(403));
    const auto books = allBooks("classroom", courses[0]->filter);
    ASSERT_EQ(books.size(), 15);
    EXPECT_STREQ(books[3]->id, "f4");
    EXPECT_STREQ(books[14]->locations->url, "https://site.example");

    const test::BookFiles document = {
        {"[Content_Types].xml",
         "<Types><Override PartName='/word/document.xml' "
         "ContentType='application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"},
        {"word/document.xml",
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t>Hello.</w:t></w:r></w:p></w:body></w:document>)"}};
    server.on("GET", "/files/*", [&, bytes = document.zipped()](const HttpRequest& request) {
        return request.path.ends_with("/export")
                   ? HttpReply{bytes}
                   : HttpReply{R"({"name": "Essay", "mimeType": "application/vnd.google-apps.document"})"};
    });
    EXPECT_TRUE(downloadsAndOpens(*books[0]));
    EXPECT_TRUE(downloadsAndOpens(*host.bookInfo(*books[1])));
}

TEST_F(Drives, OneDriveLeadsThroughFoldersAndBack) {
    signIn("onedrive", "/me/drive/root/children", R"({"value": []})");
    serve("GET", "/me/drive/items/root/children", R"({"value": [{"id": "A!1", "name": "Re¤ports", "folder": {}}]})");
    serve("GET", "/me/drive/items/A!1/children", R"({"value": [], "@odata.nextLink": "https://library.example/more"})");
    serve("GET", "/more", R"({"value": [{"id": "b", "name": "A book.epub", "file": {"mimeType": "application/epub+zip"},
                                         "@microsoft.graph.downloadUrl": "https://library.example/book"}]})");
    server.on("GET", "/book", HttpReply{smallEpub()});

    const std::string folderId =
        valueOf(host.categories("onedrive", "default")->children->renderInfo, "dynamic_menu_id");
    const Category& folder = *host.categories("onedrive", folderId.c_str());
    EXPECT_STREQ(folder.name, "Re¤ports");
    EXPECT_TRUE(downloadsAndOpens(*allBooks("onedrive", folder.children->filter).at(0)));
    for (const char* name : {"Re¤ports", "", "", ""})
        EXPECT_STREQ(host.categories("onedrive", "back")->name, name);
}

// Graph hands out a next page and a file's download address of its own, and a storage host's address that is signed
// in itself: the token goes to the first alone.
TEST_F(Drives, OneDriveSendsItsTokenOnlyToItsOwnOrigin) {
    test::HttpServer storage;
    signIn("onedrive", "/me/drive/root/children", R"({"value": []})");
    serve("GET", "/me/drive/items/root/children", R"({"value": [{"id": "A", "name": "Books", "folder": {}}]})");
    serve("GET", "/me/drive/items/A/children", R"({"value": [], "@odata.nextLink": "https://library.example/more"})");
    const auto file = [](const std::string& name, const std::string& address) {
        return R"({"id": ")" + name + R"(", "name": ")" + name +
               R"(.epub", "file": {"mimeType": "application/epub+zip"},
                   "@microsoft.graph.downloadUrl": ")" +
               address + R"("})";
    };
    serve("GET", "/more",
          R"({"value": [)" + file("own", "https://library.example/own") + R"(], "@odata.nextLink": ")" +
              storage.url("/last") + R"("})");
    storage.on("GET", "/last", HttpReply{R"({"value": [)" + file("stored", storage.url("/stored?sig=1")) + "]}"});
    server.on("GET", "/own", HttpReply{smallEpub()});
    storage.on("GET", "/stored", HttpReply{smallEpub()});

    const std::string folderId =
        valueOf(host.categories("onedrive", "default")->children->renderInfo, "dynamic_menu_id");
    const auto books = allBooks("onedrive", host.categories("onedrive", folderId.c_str())->children->filter);
    ASSERT_EQ(books.size(), 2);
    for (const Book* book : books)
        EXPECT_TRUE(downloadsAndOpens(*book)) << book->title;
    for (const char* path : {"/more", "/own"})
        EXPECT_EQ(server.requests(path).at(0).header("Authorization"), "Bearer token") << path;
    ASSERT_EQ(storage.requests().size(), 2);
    for (const HttpRequest& request : storage.requests())
        EXPECT_EQ(request.header("Authorization"), "") << request.target;
}

TEST_F(Drives, EducationListsNamesakesAndSendsNoTokenToLinks) {
    signIn("education", "/education/me/classes/", R"({"value": []})");
    serve("GET", "/education//classes/c/assignments", R"({"value": [{"displayName": "Homework", "resources": [
        {"id": "1", "resource": {"displayName": "Read.epub", "fileUrl": "https://library.example/item"}},
        {"id": "2", "resource": {"displayName": "Lost.epub"}},
        {"id": "3", "resource": {"displayName": "Read.epub", "fileUrl": "https://library.example/item"}},
        {"id": "4", "resource": {"displayName": "Site", "link": "https://library.example/site"}}]}]})");
    serve(
        "GET", "/item",
        R"({"file": {"mimeType": "application/epub+zip"}, "@microsoft.graph.downloadUrl": "https://library.example/book"})");
    server.on("GET", "/book", HttpReply{smallEpub()});

    const auto books = allBooks("education", "c");
    ASSERT_EQ(books.size(), 3);
    EXPECT_STRNE(books[0]->id, books[1]->id);
    const Book& detailed = *host.bookInfo(*books[1]);
    EXPECT_EQ(itemsOf(detailed.locations).size(), 1);
    EXPECT_TRUE(downloadsAndOpens(detailed));
    host.download(*books[2]);
    EXPECT_EQ(server.requests("/site").at(0).header("Authorization"), "");
}

} // namespace
