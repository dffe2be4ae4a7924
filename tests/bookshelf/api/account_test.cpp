#include "bookshelf/api/engine_fixture.h"

#include <cstring>

namespace test {
namespace {

using Accounts = EngineFixture;

TEST_F(Accounts, AReaderSignsInBorrowsAndDeletesAndAnotherSeesNoneOfIt) {
    library.offer("Emma", "Emma Woodhouse, handsome, clever, and rich");
    host.params.userId = "42";
    host.start();
    ASSERT_TRUE(host.login("shelf", "ann", "secret", true));
    EXPECT_THAT(readFile(host.folder("books") / "settings42.xml"),
                AllOf(testing::HasSubstr("ann"), Not(testing::HasSubstr("secret"))));

    host.restart();
    EXPECT_EQ(host.provider("shelf")->loginStatus, LoginStatus::Remembered);
    ASSERT_TRUE(host.loginCached("shelf"));
    EXPECT_EQ(host.provider("shelf")->loginStatus, LoginStatus::SignedIn);
    EXPECT_STREQ(host.provider("shelf")->userName, "ann");

    const Book* details = host.bookInfo(*host.search("shelf", "emma")->books);
    EXPECT_STREQ(details->description, "All about Emma");
    EXPECT_FALSE(details->downloaded);
    const BookDownload* download = host.download(*details);
    ASSERT_EQ(download->state, DownloadState::Complete);
    const Book* local = download->book;
    EXPECT_EQ(local->locations->url, host.folder("Downloads") / "_-_Emma.txt");
    EXPECT_EQ(valueOf(local->metaNvp, "org_url"), details->locations->url);
    EXPECT_TRUE(host.search("shelf", "emma")->books->downloaded);
    EXPECT_TRUE(host.bookInfo(*details)->downloaded);

    host.call([] { bs_setUserId("43"); });
    EXPECT_THAT(localTitles(), IsEmpty());
    EXPECT_EQ(host.provider("shelf")->loginStatus, LoginStatus::SignedOut);
    EXPECT_FALSE(host.loginCached("shelf"));
    EXPECT_FALSE(host.deleteBook(*local->locations));

    host.call([] { bs_setUserId("../42"); });
    host.call([] { bs_setUserId("42"); });
    EXPECT_THAT(localTitles(), ElementsAre("Emma"));
    EXPECT_TRUE(host.deleteBook(*local->locations));
    host.restart();
    EXPECT_THAT(localTitles(), IsEmpty());
    EXPECT_THAT(entriesOf(host.folder("Downloads")), IsEmpty());
    EXPECT_THAT(library.asked, testing::Contains("return 0").Times(1));
}

TEST_F(Accounts, OnlyARefusalForgetsRememberedCredentials) {
    host.params.loginTimeout = 200;
    host.start();
    ASSERT_TRUE(host.login("shelf", "ann", "secret", true));

    library.silent = true;
    EXPECT_FALSE(host.loginCached("shelf"));
    library.silent = false;
    EXPECT_TRUE(host.loginCached("shelf"));

    library.password = "changed";
    EXPECT_FALSE(host.loginCached("shelf"));
    EXPECT_FALSE(host.call([provider = host.provider("shelf")] { return bs_loginCached(provider); }));

    const auto shown = host.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, Message_FailedLogin);
    EXPECT_EQ(shown[0].title, "shelf");
    EXPECT_THAT(shown[0].paramNames, ElementsAre("2"));
    EXPECT_THAT(shown[1].paramNames, ElementsAre("1"));
}

TEST_F(Accounts, AServerThatRefusesConnectionsOrNeverAnswersRefusesNoPassword) {
    HttpServer refusing;
    refusing.stop();
    HttpServer silent;
    HttpServer answering;
    for (const char* method : {"GET", "POST"}) {
        silent.on(method, "/*", HttpReply::silence());
        answering.on(method, "/refused/*", HttpReply::withStatus(401));
        // An answer counts even when the connection breaks before the end of its body.
        answering.on(method, "/forbidden/*", HttpReply{.body = "Not yours", .status = 403, .cutAfter = 3});
    }
    // Libraries of each kind of sign-in: REST, forms, SOAP, device codes, Basic authentication and the e-kiosk.
    const std::vector<std::string> implementations = {"external/nnels",       "external/cami",     "external/nfb",
                                                      "external/uici",        "external/dodp",     "external/eole3",
                                                      "internal/quorvintest", "external/EKioskSBV"};
    std::vector<std::string> unreachable;
    for (const std::string& implementation : implementations) {
        for (const auto& [id, server] :
             {std::pair{"refusing " + implementation, &refusing}, {"silent " + implementation, &silent}}) {
            host.addProvider({id, implementation, server->url()});
            unreachable.push_back(id);
        }
    }
    for (const char* answer : {"refused", "forbidden"})
        host.addProvider({answer, "external/nnels", answering.url("/") + answer});
    host.params.loginTimeout = 300;
    host.start();

    for (const std::string& id : unreachable) {
        EXPECT_FALSE(host.login(id, "ann", "secret", true)) << id;
        EXPECT_THAT(host.shown().back().paramNames, ElementsAre("2")) << id;
    }
    for (const auto& [answer, reason] : {std::pair{"refused", "1"}, {"forbidden", "0"}}) {
        EXPECT_FALSE(host.login(answer, "ann", "secret", true));
        EXPECT_THAT(host.shown().back().paramNames, ElementsAre(reason)) << answer;
    }

    host.restart();
    for (const std::string& id : unreachable)
        EXPECT_EQ(host.provider(id)->loginStatus, LoginStatus::Remembered) << id;
    for (const char* answer : {"refused", "forbidden"})
        EXPECT_EQ(host.provider(answer)->loginStatus, LoginStatus::SignedOut) << answer;
}

TEST_F(Accounts, TwoLoginsAtOnceEachGetTheirOwnAnswerAndSigningOutForgets) {
    host.start();
    ContentProvider* shelf = host.provider("shelf");
    ContentProvider* kiosk = host.provider("kiosk");
    host.call([&] { return bs_login(shelf, "ann", "secret", true) && bs_login(kiosk, "ann", "wrong", false); });
    host.await({CallbackType::LoginOk});
    host.await({CallbackType::LoginFailed});
    EXPECT_EQ(host.shown().at(0).title, "kiosk");

    shelf = host.provider("shelf");
    EXPECT_TRUE(host.call([&] { return bs_login(shelf, nullptr, nullptr, false); }));
    EXPECT_EQ(shelf->loginStatus, LoginStatus::SignedOut);
    host.restart();
    EXPECT_FALSE(host.loginCached("shelf"));
}

TEST_F(Accounts, ALoginRefreshesMarkedCategoriesOnlyWhenTheRequestCompletes) {
    host.start();
    ASSERT_TRUE(host.login("shelf", "ann", "secret"));
    EXPECT_STREQ(host.provider("shelf")->categories->children->name, "Mine");

    library.menus["mine"].name = "Ann's loans";
    ASSERT_TRUE(host.login("shelf", "ann", "secret"));
    EXPECT_STREQ(host.provider("shelf")->categories->children->name, "Ann's loans");
}

TEST_F(Accounts, FlagsDecideWhichProvidersAreListed) {
    const char* scripted = ScriptedLibrary::implementationId;
    host.addProvider({"89B95E5B-A7EF-481E-924B-DB9735CC2676", scripted});
    host.addProvider({"902a4a06-d4b3-468e-8800-755df6458e59", scripted});
    host.addProvider({.id = "menus", .implementationId = scripted, .categories = R"({"ri":[["dynamic_menu","1"]]})"});
    host.start();
    EXPECT_THAT(textsOf(host.providers(), &ContentProvider::id),
                ElementsAre("902a4a06-d4b3-468e-8800-755df6458e59", "kiosk", "menus", "shelf"));
    EXPECT_EQ(host.provider("kiosk")->kind, ProviderKind::Magazines);

    host.params.flags = 0;
    host.restart();
    EXPECT_THAT(textsOf(host.providers(), &ContentProvider::id), ElementsAre("shelf"));
    EXPECT_EQ(host.provider("shelf")->kind, ProviderKind::Other);
    EXPECT_FALSE(host.call([] { return bs_getSubscribedMagazines(true); }));
    host.call(bs_closeDatabases);
}

TEST_F(Accounts, AMenuThatAsksSendsWhatTheReaderTyped) {
    library.menus["search"] = {
        .name = "Find",
        .renderInfo = {{"dynamic_input", "1"}, {"contentprovider_id", "shelf"}, {"input_type", "text"}},
        .children = {{.name = "By title", .filter = "title"}}};
    library.menus["title$Emma"].name = "One book";
    host.onMessage = [](Message& message) {
        message.params->next->selected = true;
        std::strcpy(message.params->next->value, "Emma");
    };
    host.start();
    EXPECT_STREQ(host.categories("shelf", "search")->name, "One book");
    EXPECT_THAT(host.shown().at(0).paramNames, ElementsAre("By title", "title", "Type"));

    host.call([&] { host.onMessage = nullptr; });
    host.categories("shelf", "search");
    EXPECT_EQ(library.asked.back(), "menu default");

    library.menus["search"].setRenderInfo("contentprovider_id", "unknown");
    EXPECT_STREQ(host.categories("shelf", "search")->name, "Find");
}

TEST_F(Accounts, ASearchThatTimesOutOrCannotStartSaysSo) {
    host.params.searchTimeout = 100;
    library.silent = true;
    host.start();
    const std::string words(300, 'w');
    const SearchQuery query{.contentProvider = host.provider("shelf"), .searchString = words.c_str()};
    const Handle search = host.request([&] { return bs_search(&query); }, {CallbackType::SearchResult}).handle;
    host.call([&] {
        EXPECT_TRUE(bs_getRequestTimedOut(search));
        EXPECT_EQ(bs_getSearchResult(search)->pageNum, -1);
        EXPECT_THAT(library.asked, ElementsAre("search " + words.substr(0, 250)));

        const ContentProvider unknown{.id = "unknown"};
        const SearchQuery nowhere{.contentProvider = &unknown};
        EXPECT_FALSE(bs_search(&nowhere));
        bs_setOnlineStatus(false);
        EXPECT_FALSE(bs_search(&query));
    });
    host.await({CallbackType::ConnectivityProblems});
}

} // namespace
} // namespace test
