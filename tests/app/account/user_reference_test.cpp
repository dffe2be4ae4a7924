#include "account/identity.h"
#include "account/server_manager.h"
#include "app/support/running_app.h"
#include "library/oauth_utils.h"
#include "support/folders.h"
#include "support/http_server.h"

#include <giomm/init.h>
#include <gmock/gmock.h>
#include <picojson.h>
#include <span>

namespace lq {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::UnorderedElementsAre;

constexpr char accountToken[] = "account-token";
const oauth::Tokens answer{.accessToken = "access-7f3a", .refreshToken = "refresh-9c1e", .idToken = "eyJ.id-4b2d.sig"};

std::vector<std::string> logged;

GLogWriterOutput keep(GLogLevelFlags, const GLogField* fields, gsize count, gpointer) {
    for (const GLogField& field : std::span(fields, count))
        if (std::string_view(field.key) == "MESSAGE")
            logged.emplace_back(static_cast<const char*>(field.value));
    return G_LOG_WRITER_HANDLED;
}

/// A library as the bookshelf engine has it after a sign-in: an OAuth one holds the user name that its settings take
/// from the token answer.
LibraryPtr signedIn(std::string id, NamedValues settings, std::string typed = {}, bool token = false) {
    LQContentProviderWrap library{.id = std::move(id), .signsInWithToken = token};
    library.categories.renderInfo = std::move(settings);
    library.userName = LQOAuthUtils::contentProviderHasOAuthLogin(library)
                           ? LQOAuthUtils::getTokenResponseValues(answer, library).user
                       : token ? tokenUserName
                               : std::move(typed);
    return std::make_shared<const LQContentProviderWrap>(std::move(library));
}

std::string referenceIn(const test::HttpRequest& request) {
    picojson::value reference;
    picojson::parse(reference, request.body);
    return reference.get("category").to_str() + ' ' + reference.get("name").to_str() + ' ' +
           reference.get("value").to_str();
}

TEST(UserReference, ReportsTheNameAReaderIsKnownByAndNeverATokenOrTheMarker) {
    Gio::init();
    g_log_set_writer_func(keep, nullptr, nullptr);
    test::HttpServer account;
    account.on("POST", "*", test::HttpReply{.status = 201});
    // Read once, so before the first look at the account service.
    const test::TempFolder home;
    home.write("config/lumenquill/lumenquill.conf", "[account]\nuser=ann\nurl=" + account.url("/api") + '\n');
    const auto token =
        home.write(std::string("data/lumenquill/secrets/token-for-service-") + QIDHelper::mainService, accountToken);
    permissions(token, std::filesystem::perms::owner_read);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);

    const NamedValues oauth{{"oauth2_login", "1"}};
    const auto withUserFrom = [&](const char* source) {
        NamedValues settings = oauth;
        settings.emplace_back("oauth2_username_token", source);
        return settings;
    };
    // Those that send nothing go first, so that one sent wrongly is, as a rule, in before the last of the rest.
    const std::vector<LibraryPtr> refused{
        signedIn("oauth-id", withUserFrom("idToken")),
        signedIn("oauth-access", {{"oauth2_login", "1"},
                                  {"oauth2_username_token_ios", "accessToken"},
                                  {"oauth2_username_token", "reader-name"}}),
        signedIn("oauth-refresh", withUserFrom("refreshToken")),
        signedIn("oauth-marker", oauth),
        signedIn("token", {}, {}, true),
        // Stored when the library signed in with a token, as it no longer does.
        signedIn("was-token", {}, tokenUserName),
        signedIn("", {}, "ann"),
    };
    const std::vector<LibraryPtr> reported{
        signedIn("typed", {}, "ann"),
        // A typed name that happens to be a token's name, at a library that does not sign in with OAuth.
        signedIn("typed-plain", {{"oauth2_username_token", "idToken"}}, "ann-2"),
        signedIn("literal", withUserFrom("reader-name")),
    };
    for (const auto& libraries : {refused, reported})
        for (const LibraryPtr& library : libraries)
            LQServerManager::registerUserReferenceLibraryLoginWithCP(*library);

    // Each goes on a connection of its own, so they come in any order: until every one that is to come has come.
    ASSERT_TRUE(test::eventually([&] {
        const auto sent = account.requests();
        return std::ranges::all_of(reported, [&](const LibraryPtr& library) {
            return std::ranges::any_of(sent, [&](const auto& request) {
                return request.body.find('"' + library->id + '"') != std::string::npos;
            });
        });
    }));
    std::vector<std::string> references;
    for (const test::HttpRequest& request : account.requests()) {
        EXPECT_EQ(request.path, "/api/userreference");
        EXPECT_EQ(request.header("x-access-token"), accountToken);
        references.push_back(referenceIn(request));
        for (const char* secret : {"7f3a", "9c1e", "4b2d", "SET_TOKEN"})
            EXPECT_THAT(request.target + request.body, Not(HasSubstr(secret)));
    }
    EXPECT_THAT(references, UnorderedElementsAre("library_login typed ann", "library_login typed-plain ann-2",
                                                 "library_login literal reader-name"));
    EXPECT_EQ(
        std::ranges::count(logged, "Skpping registering Library Login User Reference as Content Provider was nil."),
        std::ssize(refused));
    for (const std::string& line : logged)
        for (const char* secret : {"7f3a", "9c1e", "4b2d", "SET_TOKEN"})
            EXPECT_THAT(line, Not(HasSubstr(secret)));
}

} // namespace
} // namespace lq
