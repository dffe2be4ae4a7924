#include "daisy_online_fixture.h"
#include "providers/dodp/dodp_file_download.h"

namespace {

using namespace bs::ContentProvider;
using namespace std::string_literals;
using namespace test;
using Implementations::DODPFileDownload;
using testing::ElementsAre;
using testing::IsEmpty;
namespace fs = std::filesystem;

class DaisyOnlineDownload : public DaisyOnlineTest {
protected:
    void SetUp() override { service.items["b"] = {"A.B C?"}; }

    /// Of the location with that index in the book's information.
    std::unique_ptr<bs::FileDownload> downloadOf(const QString& id, int index = 0) {
        const auto book = describe(id);
        return std::unique_ptr<bs::FileDownload>(provider->getFileDownload(book, book.locations.at(index)));
    }

    static DODPFileDownload& files(const std::unique_ptr<bs::FileDownload>& download) {
        return dynamic_cast<DODPFileDownload&>(*download);
    }

    static fs::path pathOf(const std::unique_ptr<bs::FileDownload>& download) {
        return download->file.fileName().toStdString();
    }
};

TEST_F(DaisyOnlineDownload, IssuesTheBookAndFetchesItsFolders) {
    start();
    service.items["b"].resources = {{"ncc.html", "index"}, {"audio/one%20%C3%A5.mp3", "sound"}};
    const auto download = downloadOf("b");
    ASSERT_TRUE(completes(*download));
    EXPECT_EQ(pathOf(download), work / "AB_C/ncc.html");
    EXPECT_EQ(readFile(work / "AB_C/audio/one å.mp3"), "sound");
    EXPECT_EQ(files(download).book.metaValue("Expires"), "2031-05-01T00:00:00");
    const auto calls = service.calls();
    EXPECT_THAT(std::vector(calls.end() - 3, calls.end()),
                ElementsAre("getContentMetadata b", "issueContent b", "getContentResources b"));
}

TEST_F(DaisyOnlineDownload, EveryBookGetsAFolderOfItsOwn) {
    start();
    service.items["twin"] = {"A.B C?"};
    service.items["cyrillic"] = {"Война"};
    service.items["epub"] = {.title = "E", .format = "EPUB", .resources = {{"e.epub", "PK", "application/epub+zip"}}};
    service.items["epub"].returnBy = "2040-01-01T00:00:00";
    std::set<fs::path> folders{work.path()};
    for (const char* id : {"b", "twin", "cyrillic", "epub"}) {
        const auto download = downloadOf(id);
        ASSERT_TRUE(completes(*download));
        EXPECT_TRUE(fs::exists(pathOf(download))) << id;
        EXPECT_TRUE(folders.insert(pathOf(download).parent_path()).second) << id;
        EXPECT_EQ(files(download).book.metaValue("Expires").startsWith("2037-12-24"), id == "epub"s);
    }
}

TEST_F(DaisyOnlineDownload, FollowsAFileToAnotherHostWithoutTheSession) {
    start();
    HttpServer cdn;
    cdn.on("GET", "/one.mp3", HttpReply{"sound"});
    const std::string elsewhere =
        QString::fromStdString(cdn.url("/one.mp3")).replace("127.0.0.1", "localhost").toStdString();
    service.server.on("GET", "/moved/*", [&](const HttpRequest& request) {
        return request.cookie("session").empty() ? HttpReply::withStatus(403)
                                                 : HttpReply{.status = 303, .headers = {{"Location", elsewhere}}};
    });
    // A relative address is the service's own, resolved against the service's address.
    service.items["b"].resources = {{"ncc.html", "index"},
                                    {"one.mp3", "", "audio/mpeg", service.server.url("/moved/one.mp3")},
                                    {"two.mp3", "", "audio/mpeg", "moved/two.mp3"}};
    const auto download = downloadOf("b");
    ASSERT_TRUE(completes(*download)) << download->errorMessage.toStdString();
    EXPECT_EQ(readFile(work / "AB_C/one.mp3"), "sound");
    EXPECT_EQ(readFile(work / "AB_C/two.mp3"), "sound");
    EXPECT_EQ(service.server.requests("/moved/two.mp3").at(0).cookie("session").empty(), false);
    ASSERT_EQ(cdn.requests().size(), 2);
    EXPECT_EQ(cdn.requests()[0].header("Cookie"), "");
    EXPECT_EQ(cdn.requests()[1].header("Cookie"), "");
}

TEST_F(DaisyOnlineDownload, FailsPlainlyOnABadResourceListAndLeavesNothing) {
    start();
    const DaisyOnlineService::Resource good{"sub/ncc.html", "index"};
    const std::vector<DaisyOnlineService::Resource> lists[] = {{},
                                                               {good, {"../escape", "x"}},
                                                               {good, {"a/%2E%2E/%2E%2E/escape", "x"}},
                                                               {good, {"", "x"}},
                                                               {good, {"a", "", "text/plain", "file:///etc/passwd"}}};
    for (const auto& resources : lists) {
        service.items["b"].resources = resources;
        const auto download = downloadOf("b");
        EXPECT_FALSE(completes(*download));
        EXPECT_NE(download->errorMessage, "");
        EXPECT_TRUE(fs::is_empty(work.path()));
    }
    EXPECT_THAT(service.server.requests("/files"), IsEmpty());
}

TEST_F(DaisyOnlineDownload, PassesOnARefusalAndRetriesTheResourceList) {
    start();
    service.on("issueContent", soap::fault("invalidOperation", "Too many loans"));
    const auto refused = downloadOf("b");
    EXPECT_FALSE(completes(*refused));
    EXPECT_EQ(refused->errorMessage, "Too many loans");
    EXPECT_TRUE(refused->failureRecorded);

    service.restore("issueContent");
    service.on("getContentResources", HttpReply::withStatus(200, "<html><body>Try later</body></html>"));
    const auto unready = downloadOf("b");
    files(unready).retryDelay = 0;
    EXPECT_FALSE(completes(*unready));
    EXPECT_EQ(unready->errorMessage, "No Response");
    EXPECT_EQ(service.calls("getContentResources").size(), 4u);
}

TEST_F(DaisyOnlineDownload, AnAbortedDownloadBorrowsNothing) {
    start();
    for (const int location : {0, 1}) {
        const auto download = downloadOf("b", location);
        download->start();
        download->abort();
        settle();
    }
    EXPECT_THAT(service.calls("issueContent"), IsEmpty());
    EXPECT_TRUE(fs::is_empty(work.path()));
}

TEST_F(DaisyOnlineDownload, WritesAPrivateDescriptorForAStream) {
    start();
    service.items["b"] = {.title = std::string(100, 'T'), .format = "EPUB 3.0+audio"};
    service.on("issueContent", soap::fault("operationNotSupported"));
    const auto download = downloadOf("b", 1);
    ASSERT_TRUE(completes(*download));

    std::string expected = "vuv\0\x10\0"s;
    for (const std::string& text :
         {"application/epub+dodp+audio+vuv"s, "ann"s, service.password, "b"s, service.url(), ""s, "library"s})
        expected += static_cast<char>(text.size()) + "\0\0\0"s + text;
    EXPECT_EQ(readFile(pathOf(download)), expected);
    EXPECT_EQ(pathOf(download).extension(), ".vuv");
    EXPECT_EQ(fs::status(pathOf(download)).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(service.calls("issueContent").size(), 1u);

    const auto failing = downloadOf("b", 1);
    service.loseSessions();
    EXPECT_FALSE(completes(*failing));
    EXPECT_FALSE(fs::exists(pathOf(failing)));
    EXPECT_TRUE(fs::exists(pathOf(download)));
}

TEST_F(DaisyOnlineDownload, AgenciesDifferInWhatTheyAskBeforeTheFiles) {
    service.items["b"].category = "NEWSPAPER";
    service.items["edition"] = {"Other"};
    service.answers["addToBookshelf=b"] = soap::notice("Added");
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"external/dodp/nlb", {"getContentMetadata b", "getContentResources b"}},
        {"external/dodp/nota", {"getContentMetadata b", "getContentResources b"}},
        {"external/dodp/cnib", {"getContentMetadata edition", "issueContent edition", "getContentResources edition"}},
        {"external/dodp/mtm",
         {"getQuestions addToBookshelf=b", "getContentMetadata b", "issueContent b", "getContentResources b"}}};
    for (const auto& [iid, expected] : cases) {
        start(iid);
        auto book = describe("b");
        book.edition = "edition";
        const auto before = std::ssize(service.calls());
        const std::unique_ptr<bs::FileDownload> download(provider->getFileDownload(book, book.locations[0]));
        EXPECT_TRUE(completes(*download)) << iid;
        const auto calls = service.calls();
        EXPECT_EQ(std::vector(calls.begin() + before, calls.end()), expected) << iid;
    }
}

TEST_F(DaisyOnlineDownload, NotaAdvancesByWholeFiles) {
    start("external/dodp/nota");
    service.items["b"].resources = {{"a", "1"}, {"b", "22222222"}, {"c", "3"}, {"d", "4"}};
    const auto download = downloadOf("b");
    std::set<std::pair<double, qint64>> reports;
    QObject::connect(download.get(), &bs::FileDownload::downloadProgress,
                     [&](auto*, double done, double, int, qint64 total) { reports.emplace(done, total); });
    ASSERT_TRUE(completes(*download));
    EXPECT_GT(reports.size(), 1u);
    EXPECT_THAT(reports, testing::Each(testing::Pair(testing::AnyOf(0, 0.25, 0.5, 0.75, 1), 1)));
}

TEST_F(DaisyOnlineDownload, AnderslezenDoesWithoutOneFile) {
    start("external/dodp/anderslezen", {{"enableStreaming", "false"}});
    HttpReply late = HttpReply::withStatus(404);
    late.delay = std::chrono::milliseconds(200);
    service.server.on("GET", "/missing", late);
    const DaisyOnlineService::Resource missing{"gone", "", "audio/mpeg", service.server.url("/missing")};
    const DaisyOnlineService::Resource present{"ncc.html", "index"};

    service.items["b"].resources = {present, missing};
    ASSERT_TRUE(completes(*downloadOf("b")));
    EXPECT_TRUE(fs::exists(work / "AB_C/ncc.html"));
    EXPECT_FALSE(fs::exists(work / "AB_C/gone"));

    for (const auto& resources : {std::vector{missing}, {present, missing, missing}}) {
        service.items["b"].resources = resources;
        EXPECT_FALSE(completes(*downloadOf("b")));
    }
}

} // namespace
