#include "bookshelf/api/engine_fixture.h"
#include "providers/bookshare_nls_rnib/family.h"
#include "providers/families.h"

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

/// Every implementation id that the engine serves, but those of services whose protocol it does not speak.
std::vector<std::string> implementationsThatSpeak() {
    bs::ContentProvider::ImplementationRegistry all;
    bs::ContentProvider::addProviderFamilies(all, true);
    bs::ContentProvider::ImplementationRegistry unspoken;
    bs::ContentProvider::Implementations::addBookshareNlsRnibProviders(unspoken, true);
    std::vector<std::string> ids;
    for (const QString& id : all.loaders.keys()) {
        if (!unspoken.loaders.contains(id))
            ids.push_back(id.toStdString());
    }
    return ids;
}

/// The settings under which each kind of provider finds its service at `address`.
std::string rootLeadingTo(const std::string& address) {
    std::string settings;
    for (const char* name : {"apiBaseUrl", "apiDownloadUrl", "apiUrl", "authurl", "baseUrl", "libroUrl", "loginUrl",
                             "tokenValidationUrl", "url"})
        settings += std::string(settings.empty() ? "" : ",") + R"([")" + name + R"(",")" + address + R"("])";
    return R"({"ri":[)" + settings + "]}";
}

TEST_F(Accounts, NoKindOfLibraryForgetsAPasswordWhileItCannotBeReached) {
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
    // Some services sign in at an address of the installation, not of the provider list, which they read as they start.
    const auto leadServicesTo = [](const HttpServer& server) {
        for (const char* key : {"mtm_archive_url", "getem_url", "l2l_site_url", "ilab_url", "opds_reachability_url"})
            bs_setDeploymentValue(key, server.url("").c_str());
    };
    // These take an access token in place of a password.
    const std::set<std::string> takingTokens = {"external/abc",
                                                "external/opds",
                                                "external/opds2",
                                                "external/googleDrive",
                                                "external/MSOneDrive",
                                                "external/googleClassroomv2",
                                                "external/office365Educationv2"};
    const std::vector<std::pair<std::string, HttpServer*>> outages = {{"refusing", &refusing}, {"silent", &silent}};
    for (const std::string& implementation : implementationsThatSpeak()) {
        for (const auto& [outage, server] : outages)
            host.addProvider({outage + ' ' + implementation, implementation, server->url("/"), "book",
                              rootLeadingTo(server->url("/"))});
    }
    for (const char* answer : {"refused", "forbidden"})
        host.addProvider({answer, "external/nnels", answering.url("/") + answer});
    host.params.loginTimeout = 300;

    std::vector<std::string> signingIn;
    for (const auto& [outage, server] : outages) {
        leadServicesTo(*server);
        host.restart();
        for (const std::string& implementation : implementationsThatSpeak()) {
            const std::string id = outage + ' ' + implementation;
            if (host.provider(id)->loginStatus == LoginStatus::NotNeeded)
                continue;
            signingIn.push_back(id);
            const char* user = takingTokens.contains(implementation) ? "**SET_TOKEN**" : "ann";
            EXPECT_FALSE(host.login(id, user, "secret", true)) << id;
            EXPECT_THAT(host.shown().back().paramNames, ElementsAre("2")) << id;
        }
    }
    for (const auto& [answer, reason] : {std::pair{"refused", "1"}, {"forbidden", "0"}}) {
        EXPECT_FALSE(host.login(answer, "ann", "secret", true));
        EXPECT_THAT(host.shown().back().paramNames, ElementsAre(reason)) << answer;
    }
    // The kinds of sign-in: forms, REST, SOAP, device codes, Basic authentication, tokens and the e-kiosk.
    for (const char* kind :
         {"contentmeta/book/tpb", "external/nass", "contentmeta2/kdd", "external/uici", "external/dodp",
          "external/eole3", "internal/quorvintest", "external/opds2", "external/EKioskSBV"})
        EXPECT_THAT(signingIn, testing::Contains(std::string("refusing ") + kind));

    host.restart();
    for (const std::string& id : signingIn)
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
    // The category that asked stays under the first handle, by which a host tells which of its requests asked.
    Handle first;
    const Handle last =
        host.request([&, shelf = host.provider("shelf")] { return first = bs_getUpdatedCategories(shelf, "search"); },
                     {CallbackType::Categories})
            .handle;
    EXPECT_NE(first.id, last.id);
    host.call([&] { EXPECT_STREQ(bs_getUpdatedCategoriesResult(first)->name, "Find"); });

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
