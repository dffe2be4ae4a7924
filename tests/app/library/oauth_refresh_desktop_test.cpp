// A library's token endpoint on loopback answers a refresh as real ones do, and as the proxies and networks in front of
// them do. Only the endpoint's own refusal of the grant may cost the reader their sign-in.

#include "app/library/catalogue.h"
#include "library/oauth_utils.h"
#include "platform/folders.h"
#include "platform/http.h"
#include "support/reply_forms.h"

#include <giomm/appinfo.h>
#include <giomm/init.h>
#include <gmock/gmock.h>

namespace {

using namespace test;
using namespace lq::LQOAuthUtils;

constexpr char keptRefreshToken[] = "kept-refresh";

HttpReply jsonReply(int status, const std::string& body, const std::string& type = "application/json") {
    HttpReply reply = HttpReply::withStatus(status, body);
    reply.headers = {{"Content-Type", type}, {"Cache-Control", "no-store"}};
    return reply;
}

HttpReply pageReply(int status, const std::string& title) {
    HttpReply reply = HttpReply::withStatus(status, "<html><head><title>" + title + "</title></head><body><h1>" +
                                                        title + "</h1></body></html>");
    reply.headers = {{"Content-Type", "text/html"}};
    return reply;
}

HttpReply invalidGrant(int status = 400) {
    return jsonReply(status, R"({"error":"invalid_grant"})");
}

HttpReply newTokens(const std::string& refreshToken = {}) {
    const std::string rotated = refreshToken.empty() ? "" : R"(,"refresh_token":")" + refreshToken + '"';
    return jsonReply(200, R"({"access_token":"fresh","token_type":"Bearer","expires_in":3600)" + rotated + '}');
}

class TokenRefresh : public testing::Test {
protected:
    TokenRefresh() {
        // The C++ types of requests, which the program has from GTK.
        Gio::init();
        library_->categories.renderInfo = {{"oauth2_login", "1"},
                                           {"oauth2_authorize", server_.url("/authorize")},
                                           {"oauth2_access_token", server_.url("/token")},
                                           {"oauth2_clientid", "reader"},
                                           {"oauth2_client_secret", "very-secret"}};
    }

    /// Refreshes the stored sign-in, which the endpoint answers so.
    Refresh refreshAnswered(const HttpReply& reply) {
        storeAuthState(lq::oauth::Tokens{.accessToken = "old", .refreshToken = keptRefreshToken}, *library_);
        server_.on("POST", "/token", reply);
        syncWithServers();
        std::optional<Refresh> refresh;
        getNewTokensUsingRefresh(library_, [&](const Refresh& ended) { refresh = ended; });
        EXPECT_TRUE(eventually([&] { return refresh.has_value(); }));
        syncWithServers();
        return refresh.value_or(Refresh());
    }

    AuthState stored() const {
        std::optional<AuthState> state;
        retrieveAuthStateForContentProvider(*library_, [&](const AuthState& found) { state = found; });
        EXPECT_TRUE(eventually([&] { return state.has_value(); }));
        return state.value_or(AuthState());
    }

    HttpServer server_;
    std::shared_ptr<lq::LQContentProviderWrap> library_ =
        std::make_shared<lq::LQContentProviderWrap>(lq::LQContentProviderWrap{.id = "town", .name = "Town Library"});
};

TEST_F(TokenRefresh, OnlyTheEndpointsRefusalOfTheGrantForgetsTheSignIn) {
    HttpReply cut = invalidGrant();
    cut.cutAfter = 10;
    HttpReply tokensCut = newTokens();
    tokensCut.cutAfter = 12;
    HttpReply throttled = jsonReply(429, R"({"error":"slow_down"})");
    throttled.headers.emplace_back("Retry-After", "30");
    const std::vector<std::pair<std::string, HttpReply>> outages = {
        {"temporarily_unavailable", jsonReply(400, R"({"error":"temporarily_unavailable"})")},
        {"slow_down", jsonReply(400, R"({"error":"slow_down","error_description":"Try again in a minute"})")},
        {"invalid_request", jsonReply(400, R"({"error":"invalid_request"})")},
        {"invalid_client", jsonReply(401, R"({"error":"invalid_client"})")},
        {"unauthorized_client", jsonReply(400, R"({"error":"unauthorized_client"})")},
        {"server_error", jsonReply(500, R"({"error":"server_error"})")},
        {"429", throttled},
        {"503 page", pageReply(503, "Service Unavailable")},
        {"400 page of a proxy", pageReply(400, "400 Request Header Or Cookie Too Large")},
        {"401 page of a network", pageReply(401, "Please log in to the network")},
        {"a proxy's page that quotes the error",
         jsonReply(400, "<html><body><p>Upstream said: invalid_grant, invalid_request</p></body></html>", "text/html")},
        {"200 page of a network", pageReply(200, "Guest Wi-Fi")},
        {"200 without tokens", jsonReply(200, R"({"token_type":"Bearer"})")},
        {"redirect to a network's login page", HttpReply::redirect("http://192.0.2.1/login")},
        {"refusal cut off on the wire", cut},
        {"tokens cut off on the wire", tokensCut},
        {"invalid_grant on a 200", jsonReply(200, R"({"error":"invalid_grant"})")},
        {"invalid_grant on a 503", jsonReply(503, R"({"error":"invalid_grant"})")},
    };
    for (const auto& [name, reply] : outages) {
        const Refresh refresh = refreshAnswered(reply);
        EXPECT_TRUE(refresh.unreachable) << name;
        EXPECT_FALSE(refresh.credentials) << name;
        ASSERT_TRUE(stored()) << name;
        EXPECT_EQ(stored()->refreshToken, keptRefreshToken) << name;
        EXPECT_EQ(stored()->accessToken, "old") << name;
    }
    server_.stopListening();
    EXPECT_TRUE(refreshAnswered({}).unreachable);
    EXPECT_EQ(stored().value_or(lq::oauth::Tokens()).refreshToken, keptRefreshToken);
    server_.listenAgain();

    const std::vector<std::pair<std::string, HttpReply>> refusals = {
        {"400", invalidGrant()},
        {"401", invalidGrant(401)},
        {"with its description", jsonReply(400, R"({"error":"invalid_grant","error_description":"Token revoked."})")},
        {"with a charset", jsonReply(400, R"({"error": "invalid_grant"})", "application/json; charset=utf-8")},
        {"on a 403", invalidGrant(403)},
    };
    for (const ReplyForm& form : transportForms()) {
        server_.sendEveryReply(form.apply);
        for (const auto& [name, reply] : refusals) {
            const Refresh refresh = refreshAnswered(reply);
            EXPECT_FALSE(refresh.unreachable) << form.name << ": " << name;
            EXPECT_FALSE(refresh.credentials) << form.name << ": " << name;
            EXPECT_FALSE(stored()) << form.name << ": " << name;
        }
        // A refresh that works gives a new access token, and keeps the refresh token unless the endpoint gives another.
        for (const std::string& rotated : {std::string(), std::string("rotated")}) {
            const Refresh refresh = refreshAnswered(newTokens(rotated));
            EXPECT_FALSE(refresh.unreachable) << form.name;
            ASSERT_TRUE(refresh.credentials) << form.name;
            EXPECT_EQ(refresh.credentials->user + ' ' + refresh.credentials->password, "**SET_TOKEN** fresh");
            ASSERT_TRUE(stored()) << form.name;
            EXPECT_EQ(stored()->accessToken, "fresh") << form.name;
            EXPECT_EQ(stored()->refreshToken, rotated.empty() ? keptRefreshToken : rotated) << form.name;
        }
    }

    const HttpRequest asked = server_.requests("/token").back();
    EXPECT_EQ(asked.field("grant_type"), "refresh_token");
    EXPECT_EQ(asked.field("refresh_token"), keptRefreshToken);
    EXPECT_EQ(asked.header("Authorization"), "Basic cmVhZGVyOnZlcnktc2VjcmV0");
}

TEST_F(TokenRefresh, AnEndpointThatNeverEndsItsAnswerIsAnOutageWithinTheDeadline) {
    // Each keeps the connection busy, so that only a limit on the whole exchange ends it.
    HttpReply bytes = jsonReply(200, "");
    bytes.drip = std::chrono::seconds(5);
    HttpReply headerLines = bytes;
    headerLines.dripsHeaders = true;
    storeAuthState(lq::oauth::Tokens{.accessToken = "old", .refreshToken = keptRefreshToken}, *library_);
    server_.on("POST", "/token", bytes);
    server_.on("POST", "/headers/token", headerLines);
    auto byHeaders = std::make_shared<lq::LQContentProviderWrap>(*library_);
    byHeaders->id = "city";
    byHeaders->categories.renderInfo.emplace_back("oauth2_access_token_ios", server_.url("/headers/token"));
    storeAuthState(lq::oauth::Tokens{.accessToken = "old", .refreshToken = keptRefreshToken}, *byHeaders);
    syncWithServers();

    const auto began = std::chrono::steady_clock::now();
    std::vector<Refresh> ended;
    for (const auto& library : {library_, byHeaders})
        getNewTokensUsingRefresh(library, [&](const Refresh& refresh) { ended.push_back(refresh); });
    ASSERT_TRUE(eventually([&] { return ended.size() == 2; }, lq::httpTimeout + std::chrono::seconds(30)));
    EXPECT_LT(std::chrono::steady_clock::now() - began, lq::httpTimeout + slowed(std::chrono::seconds(10)));
    syncWithServers();
    EXPECT_EQ(server_.requests("/headers/token").size(), 1);
    for (const Refresh& refresh : ended) {
        EXPECT_TRUE(refresh.unreachable);
        EXPECT_FALSE(refresh.credentials);
    }
    EXPECT_EQ(stored().value_or(lq::oauth::Tokens()).refreshToken, keptRefreshToken);
}

TEST_F(TokenRefresh, ACancelledRefreshIsNeverHeardOfAgainAndStoresNothing) {
    storeAuthState(lq::oauth::Tokens{.accessToken = "old", .refreshToken = keptRefreshToken}, *library_);
    HttpReply late = newTokens("late");
    late.gate = std::make_shared<Gate>();
    server_.on("POST", "/token", late);
    syncWithServers();
    bool called = false;
    const auto cancellable = Gio::Cancellable::create();
    getNewTokensUsingRefresh(
        library_, [&](const Refresh&) { called = true; }, cancellable);
    ASSERT_TRUE(eventually([&] { return !server_.requests("/token").empty(); }));
    cancellable->cancel();
    late.gate->open();
    // Time for an answer that would have come.
    eventually([] { return false; }, std::chrono::seconds(2));
    EXPECT_FALSE(called);
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->refreshToken, keptRefreshToken);
    EXPECT_EQ(stored()->accessToken, "old");
}

/// The reader signs in to a library whose sign-in was stored by an earlier run.
class RefreshedSignIn : public CatalogueTest {
protected:
    void SetUp() override {
        Gio::init();
        // The browser keeps the address that it is asked to open.
        const auto browser =
            folder.write("browser", "printf %s \"$1\" >\"$0.new\" && mv \"$0.new\" " + opened_.string());
        Gio::AppInfo::create_from_commandline("sh " + browser.string(), "Browser", Gio::APP_INFO_CREATE_SUPPORTS_URIS)
            ->set_as_default_for_type("x-scheme-handler/http");
        addCatalogue({{"oauth2_login", "true"},
                      {"oauth2_authorize", server.url("/authorize")},
                      {"oauth2_access_token", server.url("/token")},
                      {"oauth2_clientid", "reader"},
                      {"oauth2_redirect", "http://127.0.0.1:0/done"}});
        storeEarlierSignIn();
    }

    /// Where the program keeps a library's sign-in.
    static std::filesystem::path storedSignIn(const std::string& libraryId = "Town Library-id") {
        return std::filesystem::path(Glib::getenv("HOME")) / ".local/share/lumenquill/secrets" /
               lq::safeFileName("Quorvin.Lumenquill.OAuth.State." + libraryId);
    }

    /// While the program is not running.
    static void storeEarlierSignIn(const std::string& libraryId = "Town Library-id") {
        const auto file = storedSignIn(libraryId);
        writeFile(file, lq::oauth::Tokens{.accessToken = "old", .refreshToken = keptRefreshToken}.toJson());
        permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    void tokenEndpointAnswers(const HttpReply& reply) { server.on("POST", "/token", reply); }

    /// The catalogue takes the token of the browser's sign-in, and answers every other so.
    void catalogueAnswersOtherTokens(const HttpReply& reply) {
        server.on("GET", "/", [reply](const HttpRequest& request) {
            return request.header("Authorization") == "Bearer granted" ? HttpReply{R"({"publications":[]})"} : reply;
        });
    }

    /// The reader signs in in the browser, which sends them back to the program with a code, or with what the
    /// authorization server says instead.
    void signInInTheBrowser(const std::string& answer = "code=granted") {
        see("in your web browser");
        ASSERT_TRUE(eventually([&] { return exists(opened_); }));
        comeBackFromTheBrowser(answer);
    }

    /// The authorization server approves at once, as it does while the reader's session and consent stand: each time
    /// the browser opens, it comes straight back with a code. Gives how often it opened before this text showed, or
    /// before the time ran out, and in the two seconds after: ten seconds at most.
    int browserOpeningsApprovedAtOnceUntil(const std::string& ending) {
        int openings = 0;
        const auto approved = [&](std::chrono::milliseconds wait) {
            if (!eventually([&] { return exists(opened_); }, wait))
                return false;
            ++openings;
            comeBackFromTheBrowser("code=granted");
            return true;
        };
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + slowed(std::chrono::seconds(8));
        while (Clock::now() < end && !isShowing(ending))
            approved(std::chrono::milliseconds(200));
        // A browser that would open again would do so at once.
        while (Clock::now() < end + slowed(std::chrono::seconds(2)) && approved(std::chrono::seconds(2))) {
        }
        return openings;
    }

    /// The token endpoint's answer to the browser's code, which the catalogue takes.
    static HttpReply grantedTokens() {
        return jsonReply(200, R"({"access_token":"granted","token_type":"Bearer","refresh_token":"second"})");
    }

    const std::filesystem::path opened_ = folder / "opened";

private:
    void comeBackFromTheBrowser(const std::string& answer) {
        const lq::oauth::Parameters asked = lq::oauth::parametersOf(readFile(opened_));
        remove(opened_);
        outputOf({"curl", "-s", "--max-time", "30", "--noproxy", "*",
                  asked.at("redirect_uri") + '?' + answer + "&state=" + asked.at("state")});
    }
};

TEST_F(RefreshedSignIn, AnEndpointThatIsAwayIsToldOfAndOnlyARefusedGrantLeadsToTheBrowser) {
    tokenEndpointAnswers(pageReply(401, "Please log in to the network"));
    start();
    chooseFromSideMenu("Town Library");
    acknowledge("The library could not be reached, or did not answer in time.");
    EXPECT_FALSE(isShowing("in your web browser"));

    tokenEndpointAnswers(newTokens());
    start();
    chooseFromSideMenu("Town Library");
    chooseRow("My loans");
    seeFocusOn("Volume 07");
    EXPECT_EQ(server.requests("/issued").back().header("Authorization"), "Bearer fresh");
    EXPECT_EQ(server.requests("/token").back().field("refresh_token"), keptRefreshToken);

    // Once the grant is refused, the reader signs in again in the browser. The code is traded for tokens by the same
    // rule: an endpoint that is away is not taken to refuse the sign-in.
    tokenEndpointAnswers(invalidGrant());
    start();
    chooseFromSideMenu("Town Library");
    see("in your web browser");
    tokenEndpointAnswers(pageReply(503, "Service Unavailable"));
    signInInTheBrowser();
    acknowledge("The library could not be reached, or did not answer in time.");
    EXPECT_FALSE(isShowing("did not accept"));
    EXPECT_EQ(server.requests("/token").back().field("code"), "granted");

    tokenEndpointAnswers(newTokens("second"));
    chooseFromSideMenu("Town Library");
    signInInTheBrowser();
    chooseRow("My loans");
    seeFocusOn("Volume 07");
    EXPECT_EQ(server.requests("/issued").back().header("Authorization"), "Bearer fresh");
}

TEST_F(RefreshedSignIn, ATokenTurnedDownAsSoonAsItIsGivenLeadsStraightToTheBrowser) {
    // RFC 6750, 3.1: the reader left a permission out on the consent page, or the token is void.
    HttpReply scopeMissing = jsonReply(403, R"({"error":"insufficient_scope"})");
    scopeMissing.headers.emplace_back("WWW-Authenticate", R"(Bearer realm="books", error="insufficient_scope")");
    HttpReply tokenVoid = HttpReply::withStatus(401);
    tokenVoid.headers = {{"WWW-Authenticate", R"(Bearer error="invalid_token", error_description="Revoked")"}};

    // A catalogue that is away after the refresh has turned down nothing.
    catalogueAnswersOtherTokens(pageReply(503, "Service Unavailable"));
    tokenEndpointAnswers(newTokens());
    start();
    chooseFromSideMenu("Town Library");
    acknowledge("could not be reached");
    for (const HttpReply& refusal : {tokenVoid, scopeMissing}) {
        catalogueAnswersOtherTokens(refusal);
        chooseFromSideMenu("Town Library");
        see("asks you to sign in to it again in your web browser");
        EXPECT_EQ(server.requests("/token").back().field("refresh_token"), keptRefreshToken);
        EXPECT_FALSE(isShowing("password")) << refusal.status;
        EXPECT_FALSE(isShowing("did not accept")) << refusal.status;

        // The grant is gone, so the next sign-in goes to the browser without a refresh.
        const std::size_t tokenRequests = server.requests("/token").size();
        pressButton("Cancel");
        seeNo("in your web browser");
        chooseFromSideMenu("Town Library");
        see("in your web browser");
        EXPECT_FALSE(isShowing("again"));
        EXPECT_EQ(server.requests("/token").size(), tokenRequests);

        // A code whose token is turned down in turn ends the sign-in, and nothing of it is kept: the next one goes to
        // the browser again without a refresh.
        signInInTheBrowser();
        acknowledge("The library did not accept the sign-in.");
        EXPECT_EQ(server.requests("/token").back().field("code"), "granted");
        EXPECT_FALSE(eventually([&] { return exists(opened_); }, std::chrono::seconds(2))) << refusal.status;
        EXPECT_FALSE(exists(storedSignIn())) << refusal.status;
        tokenEndpointAnswers(grantedTokens());
        chooseFromSideMenu("Town Library");
        signInInTheBrowser();
        chooseRow("My loans");
        seeFocusOn("Volume 07");
        EXPECT_EQ(server.requests("/issued").back().header("Authorization"), "Bearer granted");
        EXPECT_FALSE(isShowing("password")) << refusal.status;

        quit();
        storeEarlierSignIn();
        tokenEndpointAnswers(newTokens());
        start();
    }
}

TEST_F(RefreshedSignIn, ALibraryThatRefusesEveryTokenEndsTheSignInAfterOneVisitToTheBrowserWhateverItsKind) {
    const auto settings = [this](const std::string& kind) {
        return categoryJson("", "",
                            {{"oauth2_login", "true"},
                             {"oauth2_authorize", server.url("/authorize")},
                             {"oauth2_access_token", server.url("/token")},
                             {"oauth2_clientid", "reader"},
                             {"oauth2_redirect", "http://127.0.0.1:0/done"}},
                            kind == "external/opds2" ? std::vector{categoryJson("My loans", "Xissued", {})}
                                                     : std::vector<std::string>());
    };
    const auto refusal = [](int status, const std::string& challenge, const std::string& body) {
        HttpReply reply = jsonReply(status, body);
        reply.headers.emplace_back("WWW-Authenticate", challenge);
        return reply;
    };
    struct Kind {
        std::string name;
        std::string implementation;
        /// Where the library checks a token.
        std::string path;
        HttpReply refusal;
    };
    const std::vector<Kind> kinds = {
        {"Catalogue void", "external/opds2", "/void/",
         refusal(401, R"(Bearer error="invalid_token", error_description="Revoked")", "")},
        {"Catalogue scope", "external/opds2", "/scope/",
         refusal(403, R"(Bearer realm="books", error="insufficient_scope")", R"({"error":"insufficient_scope"})")},
        {"Old catalogue", "external/opds", "/old/", refusal(401, R"(Bearer realm="books")", "")},
        {"Drive void", "external/googleDrive", "/drive/",
         refusal(401, R"(Bearer realm="https://accounts.example/", error="invalid_token")",
                 R"({"error":{"code":401,"message":"Request had invalid authentication credentials.",)"
                 R"("status":"UNAUTHENTICATED"}})")},
        {"Drive scope", "external/googleDrive", "/permissions/",
         refusal(403, R"(Bearer realm="https://accounts.example/", error="insufficient_scope")",
                 R"({"error":{"code":403,"message":"Insufficient Permission",)"
                 R"("errors":[{"domain":"global","reason":"insufficientPermissions"}]}})")},
        {"Classroom", "external/googleClassroomv2", "/classroom/",
         refusal(401, R"(Bearer error="invalid_token")", R"({"error":{"code":401,"status":"UNAUTHENTICATED"}})")},
        {"Files", "external/MSOneDrive", "/onedrive/",
         refusal(401, R"(Bearer realm="", authorization_uri="https://login.example/common/oauth2/authorize")",
                 R"({"error":{"code":"InvalidAuthenticationToken","message":"Access token has expired."}})")},
    };
    for (const Kind& kind : kinds) {
        addLibrary({kind.name, kind.implementation, server.url(kind.path), settings(kind.implementation)});
        server.on("GET", kind.path + '*', kind.refusal);
    }
    // The token endpoint gives a token for every refresh and every code.
    tokenEndpointAnswers(newTokens("second"));
    for (const Kind& kind : kinds) {
        storeEarlierSignIn(kind.name + "-id");
        start();
        const std::size_t tokenRequests = server.requests("/token").size();
        chooseFromSideMenu(kind.name);
        EXPECT_EQ(browserOpeningsApprovedAtOnceUntil("did not accept"), 1) << kind.name;
        acknowledge("The library did not accept the sign-in.");
        ASSERT_EQ(server.requests("/token").size(), tokenRequests + 2) << kind.name;
        EXPECT_EQ(server.requests("/token").back().field("code"), "granted") << kind.name;
        EXPECT_FALSE(exists(storedSignIn(kind.name + "-id"))) << kind.name;
        EXPECT_FALSE(isShowing("password")) << kind.name;

        // Only the reader opens the browser again, without a refresh, and the library's answer is the same.
        chooseFromSideMenu(kind.name);
        EXPECT_EQ(browserOpeningsApprovedAtOnceUntil("did not accept"), 1) << kind.name;
        acknowledge("The library did not accept the sign-in.");
        EXPECT_EQ(server.requests("/token").size(), tokenRequests + 3) << kind.name;
        EXPECT_FALSE(exists(storedSignIn(kind.name + "-id"))) << kind.name;
    }
}

/// The browser is asked to have the reader log in afresh until a sign-in there has been taken by the library: a
/// refreshed token is none that the reader gave, and a token that the library turned down counts for nothing.
TEST_F(RefreshedSignIn, OnlyABrowserSignInThatTheLibraryTookCounts) {
    const auto browserAsksToLogIn = [&] {
        see("in your web browser");
        EXPECT_TRUE(eventually([&] { return exists(opened_); }));
        return readFile(opened_).find("prompt=login") != std::string::npos;
    };
    server.on("GET", "/", [](const HttpRequest& request) {
        if (request.header("Authorization") != "Bearer granted")
            return HttpReply{R"({"publications":[]})"};
        HttpReply refused = jsonReply(401, "");
        refused.headers.emplace_back("WWW-Authenticate", R"(Bearer error="invalid_token")");
        return refused;
    });
    tokenEndpointAnswers(newTokens());
    start();
    chooseFromSideMenu("Town Library");
    chooseRow("My loans");
    seeFocusOn("Volume 07");
    tokenEndpointAnswers(invalidGrant());
    start();
    chooseFromSideMenu("Town Library");
    EXPECT_TRUE(browserAsksToLogIn());

    tokenEndpointAnswers(grantedTokens());
    signInInTheBrowser();
    acknowledge("The library did not accept the sign-in.");
    chooseFromSideMenu("Town Library");
    EXPECT_TRUE(browserAsksToLogIn());

    server.on("GET", "/", HttpReply{R"({"publications":[]})"});
    signInInTheBrowser();
    chooseRow("My loans");
    seeFocusOn("Volume 07");
    tokenEndpointAnswers(invalidGrant());
    start();
    chooseFromSideMenu("Town Library");
    EXPECT_FALSE(browserAsksToLogIn());
}

TEST_F(RefreshedSignIn, EscapeEndsASignInThatWaitsAndWhatComesLaterChangesNothing) {
    HttpReply late = newTokens("late");
    late.gate = std::make_shared<Gate>();
    tokenEndpointAnswers(late);
    start();
    chooseFromSideMenu("Town Library");
    see("Press Escape to stop.");
    ASSERT_TRUE(eventually([&] { return !server.requests("/token").empty(); }));
    press("Escape");
    seeNo("Signing in");
    late.gate->open();
    syncWithServers();

    // The stored sign-in is the one from before, whose refresh token serves the next sign-in.
    tokenEndpointAnswers(newTokens());
    chooseFromSideMenu("Town Library");
    chooseRow("My loans");
    seeFocusOn("Volume 07");
    EXPECT_EQ(server.requests("/token").back().field("refresh_token"), keptRefreshToken);
    EXPECT_FALSE(isShowing("could not be reached"));
}

TEST_F(RefreshedSignIn, EscapeEndsASignInWhoseLoginWaitsAndTheLibrarysLateWelcomeOpensNothing) {
    HttpReply late{R"({"publications":[]})"};
    late.gate = std::make_shared<Gate>();
    server.on("GET", "/", late);
    tokenEndpointAnswers(newTokens());
    start();
    chooseFromSideMenu("Town Library");
    see("Press Escape to stop.");
    ASSERT_TRUE(eventually([&] { return !server.requests("/").empty(); }));
    press("Escape");
    seeNo("Signing in");
    late.gate->open();
    syncWithServers();
    EXPECT_FALSE(eventually([&] { return isShowing("My loans"); }, std::chrono::seconds(3)));
    EXPECT_FALSE(isShowing("did not accept"));
}

TEST_F(RefreshedSignIn, ABrowserSignInThatTheServerCouldNotServeIsAnOutageAndADenialARefusal) {
    tokenEndpointAnswers(invalidGrant());
    start();
    for (const char* busy : {"error=temporarily_unavailable", "error=server_error&error_description=Down"}) {
        chooseFromSideMenu("Town Library");
        signInInTheBrowser(busy);
        acknowledge("The library could not be reached, or did not answer in time.");
        EXPECT_FALSE(isShowing("did not accept")) << busy;
    }
    chooseFromSideMenu("Town Library");
    signInInTheBrowser("error=access_denied");
    acknowledge("The library did not accept the sign-in.");
    EXPECT_EQ(server.requests("/token").size(), 1);

    tokenEndpointAnswers(grantedTokens());
    chooseFromSideMenu("Town Library");
    signInInTheBrowser();
    chooseRow("My loans");
    seeFocusOn("Volume 07");
}

} // namespace
