// The authorization server is an independent one, from npm. The test plays the reader's browser.

#include "app/library/catalogue.h"

#include <giomm/appinfo.h>
#include <giomm/init.h>
#include <glibmm/miscutils.h>
#include <glibmm/regex.h>
#include <glibmm/spawn.h>
#include <gmock/gmock.h>

namespace {

using namespace test;
using testing::HasSubstr;
using testing::Not;

constexpr char clientSecret[] = "very-secret";

struct Way {
    const char* redirect;
    const char* pkce;
};

class OAuth : public CatalogueTest, public testing::WithParamInterface<Way> {
protected:
    void SetUp() override {
        Gio::init();
        installBrowser();
        const std::string issuer = startAuthorizationServer();
        addCatalogue({{"oauth2_login", "true"},
                      {"oauth2_authorize", issuer + "/authorize"},
                      {"oauth2_access_token", issuer + "/token"},
                      {"oauth2_clientid", "reader"},
                      {"oauth2_client_secret", clientSecret},
                      {"oauth2_type", "code"},
                      {"oauth2_scope", "books offline"},
                      {"oauth2_redirect", GetParam().redirect},
                      {"oauth2_pkce", GetParam().pkce}});
    }

    /// The address that the program asked the browser to open.
    std::string awaitBrowser() {
        see("in your web browser");
        EXPECT_TRUE(eventually([&] { return exists(opened_); }));
        const std::string url = readFile(opened_);
        remove(opened_);
        return url;
    }

    std::string tokenInUse() {
        chooseRow("My loans");
        seeFocusOn("Volume 07");
        return server.requests("/issued").back().header("Authorization");
    }

    static std::string redirectFor(const std::string& url) {
        return outputOf({"curl", "-s", "--noproxy", "*", "-o", "/dev/null", "-w", "%header{location}", url});
    }

    static void follow(const std::string& redirect) {
        if (redirect.starts_with("http:"))
            outputOf({"curl", "-s", "--max-time", "30", "--noproxy", "*", redirect});
        else
            outputOf({"gio", "open", redirect});
    }

    const std::filesystem::path opened_ = folder / "opened";

private:
    void installBrowser() {
        const auto script =
            folder.write("browser", "printf %s \"$1\" >\"$0.new\" && mv \"$0.new\" " + opened_.string());
        Gio::AppInfo::create_from_commandline("sh " + script.string(), "Browser", Gio::APP_INFO_CREATE_SUPPORTS_URIS)
            ->set_as_default_for_type("x-scheme-handler/http");
    }

    /// It ends with the desktop.
    std::string startAuthorizationServer() {
        const auto output = folder.write("issuer", "");
        // Debian 12's Node.js has the global `crypto` only on request.
        constexpr char command[] = R"(exec node --experimental-global-webcrypto "$0" -a 127.0.0.1 -p 0 >"$1" 2>&1)";
        Glib::spawn_async("",
                          std::vector<std::string>{"/bin/sh", "-c", command,
                                                   sourceFolder() / "node_modules/.bin/oauth2-mock-server", output});
        std::vector<Glib::ustring> parts;
        EXPECT_TRUE(eventually([&] {
            parts = Glib::Regex::split_simple(R"((http://127\.0\.0\.1:\d+)\n)", readFile(output));
            return parts.size() > 1;
        })) << readFile(output);
        return parts.at(1);
    }
};

TEST_P(OAuth, SignsInInTheBrowserRefusesAWrongStateAndRefreshesAfterARestart) {
    start();
    chooseFromSideMenu("Town Library");
    const std::string request = awaitBrowser();
    EXPECT_THAT(request, HasSubstr("prompt=login"));
    EXPECT_EQ(request.find("code_challenge_method=S256") != request.npos, GetParam().pkce == std::string("1"));

    const std::string redirect = redirectFor(request);
    std::string forged = redirect;
    forged.insert(forged.find("state=") + 6, "x");
    follow(forged);
    EXPECT_FALSE(eventually([&] { return !server.requests("/reachable").empty(); }, std::chrono::seconds(2)));
    follow(redirect);
    const std::string bearer = tokenInUse();
    EXPECT_THAT(bearer, testing::StartsWith("Bearer ey"));

    start();
    chooseFromSideMenu("Town Library");
    EXPECT_THAT(tokenInUse(), testing::StartsWith("Bearer ey"));
    EXPECT_FALSE(exists(opened_));

    // Signing out forgets the tokens, and the same return address serves again.
    pressButton("Sign Out");
    see("sign out of Town Library");
    press("Return");
    seeNo("Volume 07");
    chooseFromSideMenu("Town Library");
    follow(redirectFor(awaitBrowser()));
    see("Fiction");

    quit();
    for (const std::string& secret :
         {std::string(clientSecret), bearer.substr(7, 20), redirect.substr(redirect.find("code=") + 5, 20)})
        EXPECT_THAT(log(), Not(HasSubstr(secret)));
}

INSTANTIATE_TEST_SUITE_P(Ways, OAuth,
                         testing::Values(Way{"http://127.0.0.1:0/done", "1"}, Way{"org.example.reader:/done", "0"}));

} // namespace
