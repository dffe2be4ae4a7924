#include "app/library/sync_service.h"
#include "app/support/keyboard_reader.h"
#include "support/book_builder.h"
#include "support/daisy_online_service.h"
#include "support/sound.h"

#include <glibmm/miscutils.h>

#include <atomic>

namespace {

using namespace std::chrono_literals;
using namespace test;

/// Libraries whose passwords are remembered go away for a while, and come back.
class Outage : public KeyboardReaderTest {
public:
    Outage() {
        const std::string loans = categoryJson("My loans", "issued", {{"search_result_type", "B"}});
        addLibrary({"Talking Library", "external/dodp", talking.url(), categoryJson("", "", {}, {loans})});
        addLibrary({"Kiosk", "external/EKioskSBV", kiosk.url("/kiosk"), categoryJson("Papers", "", {}), "magazine"});
        talking.on("logOn",
                   [this](const HttpRequest&) { return stalls ? std::optional(HttpReply::silence()) : std::nullopt; });
        kiosk.on("GET", "/kiosk", [this](const HttpRequest& request) {
            if (stalls)
                return HttpReply::silence();
            if (request.query.starts_with("c=au"))
                return HttpReply{"<r><status>0</status></r>"};
            return HttpReply{R"(<r><epaper code="mp" name="Morning Post"/></r>)"};
        });
    }

    // The ways in to a library, which are public for the table of them below.

    struct Entry {
        const char* name;
        /// Signs in with a typed password, which is remembered.
        void (Outage::*signInFirst)();
        /// Opens the library, and returns once it shows what it holds.
        void (Outage::*open)();
        /// Gets as far as the library's sign-in.
        void (Outage::*ask)();
        HttpServer& (Outage::*server)();
    };

    HttpServer& talkingServer() { return talking.server; }
    HttpServer& kioskServer() { return kiosk; }

    void signInFromSideMenu() {
        askFromSideMenu();
        signIn("ann", talking.password);
        see("My loans");
    }
    void askFromSideMenu() { chooseFromSideMenu("Talking Library"); }
    void openFromSideMenu() {
        askFromSideMenu();
        see("My loans");
    }

    void signInFromNewspapers() {
        askFromNewspapers();
        signIn("ann", "secret");
        see("Morning Post");
    }
    void askFromNewspapers() {
        chooseFromSideMenu("My Newspapers");
        seeFocusOn("Add a Newspaper");
        press("Return");
        chooseRow("Kiosk");
    }
    void openFromNewspapers() {
        askFromNewspapers();
        see("Morning Post");
    }

protected:
    /// After a restart the library is signed out, and its password remembered.
    void remember(const Entry& entry) {
        start();
        (this->*entry.signInFirst)();
        start();
    }

    /// The reader is told, and the library is not signed out: once it is back, no password is asked for.
    void failsAndThenSignsIn(const Entry& entry, std::chrono::seconds patience, const std::function<void()>& back) {
        (this->*entry.ask)();
        ASSERT_TRUE(eventually([&] { return isShowing("could not be reached, or did not answer in time"); }, patience))
            << entry.name;
        acknowledge("Could not sign in");
        back();
        (this->*entry.open)();
        EXPECT_FALSE(isShowing("User name")) << entry.name;
    }

    std::atomic<bool> stalls = false;
    DaisyOnlineService talking;
    HttpServer kiosk;
};

class OutageAt : public Outage, public testing::WithParamInterface<Outage::Entry> {};

TEST_P(OutageAt, ARememberedPasswordOutlastsAServerThatIsAwayOrStalls) {
    const Entry& entry = GetParam();
    HttpServer& server = (this->*entry.server)();
    remember(entry);
    server.stopListening();
    failsAndThenSignsIn(entry, std::chrono::seconds(30), [&] { server.listenAgain(); });

    // The engine gives up on a sign-in after a minute.
    start();
    stalls = true;
    failsAndThenSignsIn(entry, std::chrono::seconds(90), [&] { stalls = false; });
}

INSTANTIATE_TEST_SUITE_P(
    , OutageAt,
    testing::Values(Outage::Entry{"SideMenu", &Outage::signInFromSideMenu, &Outage::openFromSideMenu,
                                  &Outage::askFromSideMenu, &Outage::talkingServer},
                    Outage::Entry{"Newspapers", &Outage::signInFromNewspapers, &Outage::openFromNewspapers,
                                  &Outage::askFromNewspapers, &Outage::kioskServer}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Outage, EscapeEndsATypedSignInThatWaitsAndOnlyTheNextAnswerIsHeard) {
    start();
    stalls = true;
    askFromSideMenu();
    signIn("ann", talking.password);
    see("Press Escape to stop.");
    press("Escape");
    seeNo("Signing in");
    seeFocusOn("Password");

    // The login that was let go ends in the engine's own time, and no one hears of it.
    stalls = false;
    press("Return");
    ASSERT_TRUE(eventually([&] { return isShowing("My loans"); }, std::chrono::seconds(120)));
    EXPECT_FALSE(isShowing("could not be reached"));
    EXPECT_FALSE(isShowing("Could not sign in"));
}

TEST_F(Outage, ARecentBookOfARememberedLibraryShowsItsDetailsOnceTheLibraryIsBack) {
    const SyncService sync;
    configuration += "[account]\nuser=ann\n[sync]\nurl=" + sync.url() + '\n';
    const auto startIn = [&](const std::string& home) {
        const auto token = folder.write(home + "/lumenquill/secrets/token-for-service-datasync", "token");
        permissions(token, std::filesystem::perms::owner_read);
        Glib::setenv("XDG_DATA_HOME", folder / home);
        start();
    };
    DaisyOnlineService::Item& loan = talking.items["tones"];
    loan = {.title = "Tones", .resources = {}};
    for (const auto& [name, content] : TalkingBook{.chapters = {{{{"Low tone", 1}}, mp3Of({{400, 1}})}}}.daisy202())
        loan.resources.push_back({name, content});
    talking.lists["issued"] = {"tones"};

    // Read on another computer.
    startIn("first");
    signInFromSideMenu();
    chooseRow("My loans");
    chooseRow("Tones");
    pressButton("Add to Bookshelf");
    pressButton("Open Book, streamed");
    seeContent("Low tone");
    press("ctrl+w");

    startIn("second");
    signInFromSideMenu();
    startIn("second");
    chooseFromSideMenu("My Books");
    seeFocusOn("Tones");
    talking.server.stopListening();
    press("alt+Return");
    acknowledge("could not be reached, or did not answer in time");
    talking.server.listenAgain();
    seeFocusOn("Tones");
    press("alt+Return");
    see("Book Information");
    EXPECT_FALSE(isShowing("User name"));
}

TEST_F(Outage, ADaisyOnlineLibraryUnderMaintenanceIsNotTakenToRefuseThePassword) {
    HttpReply failedWithin = soap::fault("internalServerError", "Down for maintenance until noon");
    failedWithin.status = 200;
    const HttpReply notices[] = {
        {R"(<?xml version="1.0"?><maintenance><message>Back at noon</message></maintenance>)"},
        failedWithin,
    };
    start();
    signInFromSideMenu();
    for (const HttpReply& notice : notices) {
        talking.on("logOn", notice);
        start();
        askFromSideMenu();
        see("could not be reached, or did not answer in time");
        EXPECT_FALSE(isShowing("password is wrong"));
        EXPECT_FALSE(isShowing("maintenance"));
        acknowledge("Could not sign in");
    }
    // One stopped by its bound is told as every such answer is, and keeps the password as well.
    talking.on("logOn", HttpReply::packedBomb(16 << 20, 256));
    start();
    askFromSideMenu();
    see("The library sent more than a catalogue holds");
    EXPECT_FALSE(isShowing("could not be reached"));
    acknowledge("Could not sign in");

    // Once a log-on is accepted, a step after it that fails is the library's trouble too.
    talking.restore("logOn");
    talking.on("getServiceAttributes", HttpReply::withStatus(200));
    start();
    askFromSideMenu();
    acknowledge("could not be reached, or did not answer in time");
    EXPECT_EQ(talking.sessionsLoggedOff(), 0u);

    talking.restore("getServiceAttributes");
    start();
    openFromSideMenu();
    EXPECT_FALSE(isShowing("User name"));
    EXPECT_FALSE(isShowing("Could not sign in"));
}

/// A library whose answers something else stands in for: its own server when it is down, or a network's login page.
using StandIns = KeyboardReaderTest;

TEST_F(StandIns, KeepThePasswordSayOnlyThatTheLibraryIsAwayAndARefusalStillSignsOut) {
    addLibrary({"School Library", "external/dyn_load2learn", server.url(),
                categoryJson("Books", "", {{"search_result_type", "B"}, {"type", "search_result"}},
                             {categoryJson("Find", "", {{"default_search", "1"}, {"type", "search_result"}})})});
    configuration += "l2l_site_url=" + server.url("") + '\n';
    HttpServer network;
    const std::string wifiPage = R"(<!DOCTYPE html><html><body><h1>Guest Wi-Fi</h1><form action="/accept">)"
                                 R"(<input name="room"/></form></body></html>)";
    network.on("GET", "/*", HttpReply{wifiPage});
    std::mutex mutex;
    std::optional<HttpReply> standIn;
    std::string password = "open-sesame";
    server.on("POST", "/api/api_actions.php", [&](const HttpRequest& request) {
        const std::lock_guard lock(mutex);
        if (standIn)
            return *standIn;
        if (request.field("action") != "do_login")
            return HttpReply{"{}"};
        return HttpReply{request.field("password") == password ? R"({"PHPSESSID":"session"})"
                                                               : R"({"error":"Unknown password"})"};
    });
    const auto answerWith = [&](std::optional<HttpReply> reply) {
        const std::lock_guard lock(mutex);
        standIn = std::move(reply);
    };

    start();
    chooseFromSideMenu("School Library");
    signIn("ann", "open-sesame");
    see("Search this library");

    for (const HttpReply& reply : {HttpReply::withStatus(503, "<html><body>Service Unavailable</body></html>"),
                                   HttpReply{wifiPage}, HttpReply::redirect(network.url("/login"))}) {
        answerWith(reply);
        start();
        chooseFromSideMenu("School Library");
        see("The library could not be reached, or did not answer in time.");
        EXPECT_FALSE(isShowing("No Data"));
        EXPECT_FALSE(isShowing("Wi-Fi"));
        acknowledge("could not be reached");
    }
    // Back again, it signs in with the remembered password and says nothing.
    answerWith(std::nullopt);
    start();
    chooseFromSideMenu("School Library");
    see("Search this library");
    EXPECT_FALSE(isShowing("User name"));
    EXPECT_FALSE(isShowing("Could not sign in"));

    {
        const std::lock_guard lock(mutex);
        password = "changed";
    }
    start();
    chooseFromSideMenu("School Library");
    acknowledge("Unknown password");
    start();
    chooseFromSideMenu("School Library");
    seeFocusOn("User name");
}

/// A catalogue that signs in with a token asks for the token alone, and says what the catalogue answered to it.
TEST_F(KeyboardReaderTest, ACatalogueThatTakesATokenAsksForItAndSaysWhatTheCatalogueAnswered) {
    const std::string books = categoryJson("Books", "", {{"search_result_type", "B"}, {"type", "search_result"}});
    addLibrary({"Open Catalogue", "external/opds2", server.url("/opds/"), books});
    HttpServer away;
    away.stopListening();
    addLibrary({"Closed Catalogue", "external/opds2", away.url("/opds/"), books});
    configuration += "opds_reachability_url=" + server.url("/reachable") + '\n';
    server.on("GET", "/reachable", HttpReply{});
    // Held back once the token is remembered, so that the sign-in's waiting notice can be read.
    const auto remembered = std::make_shared<std::atomic<bool>>(false);
    server.on("GET", "/opds/", [remembered](const HttpRequest& request) {
        if (request.header("Authorization") != "Bearer good")
            return HttpReply::withStatus(401);
        HttpReply reply{R"({"publications":[]})"};
        if (*remembered)
            reply.delay = 3s;
        return reply;
    });
    start();

    // Where nothing answers, the catalogue could not be reached, and the token form stays.
    chooseFromSideMenu("Closed Catalogue");
    hearWithFocus("Token");
    seeNo("User name");
    enter("good");
    acknowledge("could not be reached");
    seeNo("signs in with a token");
    seeFocusOn("Token");

    // The catalogue is asked, with the token, and its refusal is heard.
    chooseFromSideMenu("Open Catalogue");
    signInWithToken("wrong");
    acknowledge("did not accept the token");
    ASSERT_FALSE(server.requests("/opds/").empty());
    EXPECT_EQ(server.requests("/opds/").back().header("Authorization"), "Bearer wrong");
    EXPECT_EQ(server.requests("/reachable").back().header("Authorization"), "");

    // The one it knows signs in; the token is neither shown nor written down.
    seeFocusOn("Token");
    press("ctrl+a");
    enter("good");
    see("Search this library");
    EXPECT_EQ(server.requests("/opds/").back().header("Authorization"), "Bearer good");
    EXPECT_EQ(log().find("good"), std::string::npos);

    // Next time, the remembered token signs in under the library's name, with no mark of the token shown or said.
    *remembered = true;
    start();
    chooseFromSideMenu("Open Catalogue");
    see("Signing in");
    EXPECT_TRUE(isShowing("Open Catalogue"));
    EXPECT_FALSE(isShowing("SET_TOKEN"));
    // The notice is said once it has stood for a moment.
    eventually([] { return false; }, 1500ms);
    EXPECT_FALSE(isShowing("SET_TOKEN"));
    see("Search this library");
}

} // namespace
