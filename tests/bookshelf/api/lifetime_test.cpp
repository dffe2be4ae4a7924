#include "api/proxy_file.h"
#include "bookshelf/api/engine_fixture.h"

namespace test {
namespace {

using Lifetime = EngineFixture;

TEST_F(Lifetime, TheFirstUserAdoptsTheFoldersAndTheTemporaryOneIsEmptied) {
    writeFile(host.folder("Downloads") / "kept.txt", "");
    writeFile(host.folder("tmp") / ".old/file", "");
    host.params.userId = "42";
    host.start();
    const InitParams second{.bookDir = source.path().c_str(),
                            .callback = [](CallbackType, Handle) { return CbResult(); }};
    EXPECT_EQ(bs_initialize(&second), -1);
    host.stop();
    EXPECT_THAT(entriesOf(host.folder("Downloads")), ElementsAre("kept.txt"));
    EXPECT_THAT(entriesOf(host.folder("tmp")), ElementsAre("kiosk", "shelf"));
    EXPECT_FALSE(bs_runOnEngineThread([](void*) {}, nullptr));
    EXPECT_FALSE(bs_setBookMetaNvp("id", "name", "value"));
}

TEST_F(Lifetime, AHostMayStayInsideTheFirstCallbackAndPump) {
    std::atomic<bool> done = false;
    host.onCallback = [&](TestHost::Event event) {
        while (event.type == CallbackType::InitComplete && !done) {
            bs_pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    };
    library.offer("Emma", "text");
    host.start();
    EXPECT_EQ(host.download(*host.search("shelf", "")->books)->state, DownloadState::Complete);
    done = true;
    host.stop();
}

TEST_F(Lifetime, ARebootEndsWaitingRequestsAndBringsANewList) {
    library.menus["slow"].name = "Never";
    library.silent = true;
    host.start();
    const Handle waiting =
        host.call([shelf = host.provider("shelf")] { return bs_getUpdatedCategories(shelf, "slow"); });
    host.call(bs_reboot);
    host.await({CallbackType::Categories}, waiting);
    host.await({CallbackType::ProvidersRestarted});
    host.await({CallbackType::ProvidersLoaded});
    EXPECT_EQ(host.providers().size(), 2u);
}

TEST_F(Lifetime, ReleasedAndMistypedHandlesAreRefused) {
    library.offer("Emma", "text");
    std::vector<Handle> listed;
    host.start();
    const SearchQuery query{.contentProvider = host.provider("shelf")};
    const Handle search = host.request([&] { return bs_search(&query); }, {CallbackType::SearchResult}).handle;
    host.call([&] {
        host.onCallback = [&](TestHost::Event event) {
            if (event.type == CallbackType::EnumHandle)
                listed.push_back(event.handle);
            return 0;
        };
        const Handle book = bs_getSearchResult(search)->books->handle;
        EXPECT_FALSE(bs_getBookInfo({search.id, HandleType::Book}));
        EXPECT_EQ(bs_getBookInfoResult(search), nullptr);
        bs_releaseHandle({search.id, HandleType::Message});
        EXPECT_NE(bs_getSearchResult(search), nullptr);

        bs_releaseHandle(search);
        bs_releaseHandle(search);
        EXPECT_FALSE(bs_getBookInfo(book));
        bs_enumHandles(false);
        bs_enumHandles(true);
        const Handle providers{0, HandleType::ProviderList};
        EXPECT_THAT(listed, ElementsAre(providers, providers, Handle{search.id}, Handle{book.id}));
    });
    host.stop();
}

TEST_F(Lifetime, OpeningsLoggedFromTheReadersThreadReachTheStatistics) {
    std::mutex mutex;
    std::vector<std::string> uploads;
    Gate uploaded;
    host.service.on("POST", "/14/contentstats/upload/*", [&](const HttpRequest& request) {
        const std::lock_guard lock(mutex);
        uploads.push_back(request.body);
        // The last of the openings below.
        if (request.body.find("LogFailedOpenTime") != std::string::npos)
            uploaded.open();
        return HttpReply{};
    });
    library.offer("Emma", "text");
    library.publish("daily", "007");
    host.start();
    ASSERT_TRUE(host.login("kiosk", "ann", "secret"));
    const Book* released = host.search("shelf", "")->books;
    const Book* book = host.search("shelf", "")->books;
    const Magazine* magazine = host.magazines("kiosk").at(0);
    host.call([&] { bs_releaseHandle(released->handle); });

    // From this thread rather than the engine's, as the reader's application does.
    bs_logBookOpened(released->handle, OpenOutcome::Opened, "text/plain", 1, false);
    bs_logBookOpened(book->handle, OpenOutcome::Opened, "text/plain", 321, true);
    bs_logBookOpened(magazine->handle, OpenOutcome::Failed, "application/epub+zip", 7, false);
    ASSERT_TRUE(uploaded.waitFor(std::chrono::minutes(1)));

    const std::lock_guard lock(mutex);
    std::map<std::string, std::vector<QJsonObject>> logged;
    for (const std::string& body : uploads) {
        for (const QJsonValue entry : QJsonDocument::fromJson(body.substr(body.find('=') + 1).c_str()).array()) {
            for (const QJsonValue record : entry["logging"].toArray())
                logged[entry["content_id"].toString().toStdString()].push_back(record.toObject());
        }
    }
    ASSERT_THAT(logged, testing::SizeIs(2));
    ASSERT_THAT(logged[book->id], testing::SizeIs(1));
    EXPECT_EQ(logged[book->id][0]["timeTaken"], 321);
    EXPECT_EQ(logged[book->id][0]["screenreader_status"], true);
    ASSERT_THAT(logged[magazine->id], testing::SizeIs(1));
    EXPECT_EQ(logged[magazine->id][0]["logType"], "LogFailedOpenTime");
    EXPECT_EQ(logged[magazine->id][0]["mime_type"], "application/epub+zip");
}

TEST_F(Lifetime, DebugModeNamesEachCall) {
    std::vector<std::string> lines;
    host.params.debugStrings = true;
    host.onCallback = [&](TestHost::Event event) {
        if (event.type == CallbackType::DebugString) {
            lines.push_back(bs_getMessageText(event.handle));
            bs_releaseHandle(event.handle);
        }
        return 0;
    };
    host.start();
    host.call(bs_getLastRead);
    host.stop();
    EXPECT_THAT(lines, testing::IsSupersetOf({"Running in debug mode", "bs_getLastRead"}));
}

TEST_F(Lifetime, BookmarksSortAsTextsAndADamagedFileIsKept) {
    const fs::path file = host.folder("books") / "bookmarks/emma.xml";
    writeFile(file, "<bookmarks><bookmark id=\"1\">cut o");
    host.start();
    host.call([] {
        for (const char* id : {"9", "10", "2", "3"})
            bs_addBookmark("emma", id, "old");
        bs_addBookmark("emma", "9", "a < b & \x01\"c\"\n");
        bs_removeBookmark("emma", "3");
        EXPECT_THAT(textsOf(itemsOf(bs_getBookmarks("emma")), &Bookmark::id), ElementsAre("9", "2", "10"));
        EXPECT_STREQ(bs_getBookmarks("emma")->data, "a < b & \"c\"\n");
        EXPECT_EQ(bs_getBookmarks("other"), nullptr);
    });
    EXPECT_THAT(readFile(file), testing::StartsWith("<bookmarks>\n<bookmark id=\"10\">old</bookmark>\n"));
    EXPECT_THAT(readFile(file.string() + ".damaged"), testing::EndsWith("cut o"));

    // Damaged again, the file gives way to the copy kept before its last change.
    writeFile(file, "<bookmarks><bookm");
    host.call([] {
        EXPECT_THAT(textsOf(itemsOf(bs_getBookmarks("emma")), &Bookmark::id), ElementsAre("9", "3", "2", "10"));
        bs_addBookmark("emma", "4", "new");
        EXPECT_THAT(textsOf(itemsOf(bs_getBookmarks("emma")), &Bookmark::id), ElementsAre("9", "4", "3", "2", "10"));
    });
    host.stop();
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().string().find("damaged") != std::string::npos)
            kept.push_back(readFile(entry.path()));
    EXPECT_THAT(kept, testing::UnorderedElementsAre(testing::EndsWith("cut o"), "<bookmarks><bookm"));
}

TEST(ProxyFile, IgnoresCaseAndTrustsBadCertificatesOnlyWhenTold) {
    const TempFolder folder;
    const auto read = [&](const char* xml) { return readProxyFile(folder.write("proxy.xml", xml).c_str()); };
    const auto http = read(R"(<a><proxy type="HTTP" hostname="gate" port="3128"/></a>)");
    EXPECT_EQ(http->proxy, QNetworkProxy(QNetworkProxy::HttpProxy, "gate", 3128));
    EXPECT_FALSE(http->ignoreSslErrors);
    EXPECT_TRUE(read(R"(<Proxy ignoreSSLErrors="True"/>)")->ignoreSslErrors);
    EXPECT_EQ(read("<other/>")->proxy.type(), QNetworkProxy::NoProxy);
    EXPECT_FALSE(read("<a>"));
}

} // namespace
} // namespace test
