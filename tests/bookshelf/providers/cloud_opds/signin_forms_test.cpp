#include "bookshelf/providers/support/sample_providers.h"
#include "support/reply_forms.h"

namespace {

using test::HttpReply;

struct Route {
    std::string method;
    std::string path;
    HttpReply reply;
};

/// A kind's sign-in: the answers of its welcome, and the one that then turns the reader down instead.
struct SignInRow {
    std::string providerId;
    std::string user;
    std::string password;
    std::vector<Route> welcome;
    Route refusal;
};

/// An OAuth service turns down a token that it does not know so.
HttpReply invalidToken() {
    HttpReply reply = HttpReply::withStatus(401, R"({"error": "invalid_token"})");
    reply.headers = {{"WWW-Authenticate", R"(Bearer error="invalid_token")"}};
    return reply;
}

/// Google turns down a token that lacks the scope for what it asks for so, which is no rate or quota.
HttpReply insufficientPermissions() {
    return HttpReply::withStatus(403, R"({"error": {"code": 403, "message": "Insufficient Permission", "errors": [)"
                                      R"({"domain": "global", "reason": "insufficientPermissions"}]}})");
}

/// Google's answer to a token that has asked too often, which is no refusal of it.
HttpReply rateLimitExceeded() {
    return HttpReply::withStatus(403, R"({"error": {"code": 403, "message": "Rate Limit Exceeded", "errors": [)"
                                      R"({"domain": "usageLimits", "reason": "rateLimitExceeded"}]}})");
}

/// Microsoft Graph's.
HttpReply tooManyRequests() {
    return {.body = R"({"error": {"code": "TooManyRequests", "message": "Please retry after 10 seconds."}})",
            .status = 429,
            .headers = {{"Retry-After", "10"}}};
}

/// A kind that takes an access token, which it tries on the list at `path`; a catalogue first sees whether the
/// network lets it out.
SignInRow signedWithToken(const std::string& providerId, const std::string& path, const std::string& welcome,
                          HttpReply refusal) {
    return {providerId,
            "**SET_TOKEN**",
            "token",
            {{"GET", "/public", {}}, {"GET", path, {welcome}}},
            {"GET", path, std::move(refusal)}};
}

class SignInForms : public test::SampleProviders {
protected:
    SignInForms() {
        bs_setDeploymentValue("l2l_site_url", server.url().c_str());
        bs_setDeploymentValue("opds_reachability_url", server.url("/public").c_str());
        bs_setDeploymentValue("google_drive_files_url", server.url("/files/").c_str());
        start("cloud_opds");
    }

    void route(const Route& answer) { server.on(answer.method, answer.path, answer.reply); }
};

TEST_F(SignInForms, EveryKindReadsItsWelcomeAndItsRefusalInEveryFormOfTheWire) {
    const std::string l2l = "/api/api_actions.php";
    const std::vector<SignInRow> rows = {
        signedWithToken("drive", "/files", R"({"files": []})", invalidToken()),
        signedWithToken("classroom", "/courses", R"({"courses": []})", invalidToken()),
        signedWithToken("onedrive", "/me/drive/root/children", R"({"value": []})", invalidToken()),
        signedWithToken("education", "/education/me/classes/", R"({"value": []})", invalidToken()),
        signedWithToken("drive", "/files", R"({"files": []})", insufficientPermissions()),
        signedWithToken("classroom", "/courses", R"({"courses": []})", insufficientPermissions()),
        signedWithToken("opds", "/", R"({"publications": []})", HttpReply::withStatus(401)),
        signedWithToken("opds2", "/", R"({"publications": []})", HttpReply::withStatus(401)),
        {"eole",
         "ann",
         "secret",
         {{"GET", "/device/code", {R"({"access": "TRUE", "data": {"device_code": "D", "user_code": "U"}})"}},
          {"GET", "/device/verify", {R"({"auth_uri": "x"})"}},
          {"POST", "/device/oauth", {R"({"access": "TRUE"})"}},
          {"GET", "/device/token", {R"({"access": "TRUE", "token_access": "granted"})"}},
          {"GET", "/my_list", {"{}"}}},
         {"POST", "/device/oauth", {R"({"access": "FALSE"})"}}},
        {"l2l",
         "ann",
         "secret",
         {{"POST", l2l, {R"({"PHPSESSID": "session"})"}}},
         {"POST", l2l, {R"({"error": "The user name or the password is wrong."})"}}},
        {"kiosk",
         "a;b",
         "abc",
         {{"GET", "/", {"<r><status>0</status></r>"}}},
         {"GET", "/", {"<r><status>1</status></r>"}}},
    };
    const std::vector<std::tuple<std::string, std::string, HttpReply>> throttled = {
        {"drive", "/files", rateLimitExceeded()},
        {"classroom", "/courses", rateLimitExceeded()},
        {"onedrive", "/me/drive/root/children", tooManyRequests()},
        {"education", "/education/me/classes/", tooManyRequests()},
    };
    for (const test::ReplyForm& form : test::everyReplyForm()) {
        server.sendEveryReply(form.apply);
        for (const auto& [providerId, user, password, welcome, refusal] : rows) {
            const std::string row = form.name + ": " + providerId;
            std::ranges::for_each(welcome, [&](const Route& answer) { route(answer); });
            EXPECT_TRUE(host.login(providerId, user.c_str(), password.c_str())) << row;
            logout(providerId);

            route(refusal);
            EXPECT_FALSE(host.login(providerId, user.c_str(), password.c_str())) << row;
            EXPECT_THAT(host.shown().back().paramNames, testing::Not(testing::ElementsAre("2"))) << row;
        }
        // A rate or a quota of requests turns down no one.
        for (const auto& [providerId, path, reply] : throttled) {
            server.on("GET", path, reply);
            EXPECT_FALSE(host.login(providerId, "**SET_TOKEN**", "token")) << form.name << ": " << providerId;
            EXPECT_THAT(host.shown().back().paramNames, testing::ElementsAre("2")) << form.name << ": " << providerId;
        }
    }
}

TEST_F(SignInForms, AUserNameAndAPasswordAskTheCatalogueWhichSaysItTakesAToken) {
    server.on("GET", "/public", HttpReply{});
    server.on("GET", "/", {R"({"publications": []})"});
    for (const char* catalogue : {"opds", "opds2"}) {
        EXPECT_FALSE(host.login(catalogue, "ann", "secret")) << catalogue;
        EXPECT_THAT(host.shown().back().paramNames, testing::ElementsAre("4")) << catalogue;
        EXPECT_THAT(host.shown().back().text, testing::HasSubstr("token")) << catalogue;
    }
    // The catalogue itself was asked, and nothing of the reader's went with it.
    ASSERT_EQ(server.requests("/").size(), 2U);
    for (const auto& request : server.requests("/")) {
        EXPECT_EQ(request.header("Authorization"), "");
        EXPECT_THAT(request.target, testing::Not(testing::HasSubstr("secret")));
    }
    EXPECT_TRUE(server.requests("/public").empty());
    // The token itself still signs in.
    EXPECT_TRUE(host.login("opds2", "**SET_TOKEN**", "token"));

    // What stands in for the catalogue, or nothing at all where it was, says that it could not be reached.
    HttpReply loginPage{"<!DOCTYPE html><html><body><form>Sign in to the Wi-Fi</form></body></html>"};
    loginPage.headers = {{"Content-Type", "text/html"}};
    server.on("GET", "/", loginPage);
    for (const char* catalogue : {"opds", "opds2"}) {
        EXPECT_FALSE(host.login(catalogue, "ann", "secret")) << catalogue;
        EXPECT_THAT(host.shown().back().paramNames, testing::ElementsAre("2")) << catalogue;
    }
    server.stop();
    for (const char* catalogue : {"opds", "opds2"}) {
        EXPECT_FALSE(host.login(catalogue, "ann", "secret")) << catalogue;
        EXPECT_THAT(host.shown().back().paramNames, testing::ElementsAre("2")) << catalogue;
    }
}

TEST_F(SignInForms, ACatalogueWhosePublicCheckIsTurnedDownHasRefusedNoToken) {
    // The check goes to a public address before the token is sent anywhere.
    server.on("GET", "/public", HttpReply::withStatus(401));
    server.on("GET", "/", {R"({"publications": []})"});
    for (const char* catalogue : {"opds", "opds2"}) {
        EXPECT_FALSE(host.login(catalogue, "**SET_TOKEN**", "token")) << catalogue;
        EXPECT_THAT(host.shown().back().paramNames, testing::ElementsAre("2")) << catalogue;
    }
}

} // namespace
