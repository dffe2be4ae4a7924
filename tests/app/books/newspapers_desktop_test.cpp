#include "app/support/keyboard_reader.h"
#include "app/support/screen_reader_voice.h"

#include <glibmm/miscutils.h>
#include <picojson.h>

namespace {

using namespace test;
using namespace std::chrono_literals;

class Newspapers : public KeyboardReaderTest {
protected:
    Newspapers() {
        addLibrary({"Town Library", "external/opds2", server.url(), "{}"});
        addLibrary({"Kiosk", "external/EKioskSBV", server.url("/kiosk"), categoryJson("Papers", "", {}), "magazine"});
        server.on("GET", "/kiosk", [this](const HttpRequest& request) { return kioskReply(request.query); });
    }

    void subscribe() {
        start();
        chooseFromSideMenu("My Newspapers");
        seeFocusOn("Add a Newspaper");
        press("Return");
        chooseRow("Kiosk");
        signIn("ann", "secret");
        chooseRow("Morning Post");
        acknowledge("You have subscribed to Morning Post");
        seeFocusOn("2 unread");
    }

    void readEdition(const std::string& name) {
        chooseRow(name);
        seeContent("Rain is expected");
        press("ctrl+w");
        seeFocusOn(name);
    }

    std::atomic<bool> refusesEditions = false;

private:
    HttpReply kioskReply(const std::string& query) const {
        if (query.starts_with("c=au"))
            return {"<r><status>0</status></r>"};
        if (query.starts_with("c=lp"))
            return {R"(<r><epaper code="ev" name="Evening Star"/><epaper code="mp" name="Morning Post"/></r>)"};
        if (query.starts_with("c=li"))
            return {R"(<r><issues code="mp"><date>)" + today + "</date><date>" + yesterday + "</date></issues></r>"};
        if (refusesEditions)
            return HttpReply::withStatus(404);
        return {R"(<r><section name="Weather"><content>&lt;p&gt;Rain is expected.&lt;/p&gt;</content></section></r>)"};
    }

protected:
    const std::string today = outputOf({"date", "+%F"});
    const std::string yesterday = outputOf({"date", "-d", "yesterday", "+%F"});
};

TEST_F(Newspapers, SubscribesReadsAndUnsubscribes) {
    subscribe();
    press("Return");
    refusesEditions = true;
    chooseRow(today);
    acknowledge("The edition could not be downloaded");
    seeNo("Downloading");
    refusesEditions = false;
    readEdition(today);
    pressButton("Back");
    seeFocusOn("1 unread");

    // After a restart the remembered password signs in, once.
    start();
    chooseFromSideMenu("My Newspapers");
    seeFocusOn("1 unread");
    seeNo("Fetching newspapers");
    EXPECT_EQ(std::ranges::count_if(server.requests("/kiosk"),
                                    [](const HttpRequest& request) { return request.query.starts_with("c=au"); }),
              2);
    press("Delete");
    pressButton("Unsubscribe");
    see("No newspapers yet");
    seeNo("Fetching newspapers");
    EXPECT_FALSE(isShowing("Morning Post"));
}

TEST_F(Newspapers, TheEditionsMenuSignsOutAndUnsubscribes) {
    subscribe();
    press("Return");
    pressButton("Subscription options");
    see("Unsubscribe");
    pressButton("Cancel");
    seeNo("Unsubscribe");

    pressButton("Subscription options");
    pressButton("Sign Out");
    // The subscriptions are those of a reader who has signed in.
    see("No newspapers yet");
    pressButton("Add a Newspaper");
    chooseRow("Kiosk");
    // The password has been forgotten.
    signIn("ann", "secret");
    // The subscription has come back with the sign-in.
    see("Evening Star");
    EXPECT_FALSE(isShowing("Morning Post"));
    pressButton("Back");
    pressButton("Back");
    seeFocusOn("Morning Post");
    press("Return");
    pressButton("Subscription options");
    pressButton("Unsubscribe");
    see("No newspapers yet");
    seeNo("Fetching newspapers");
}

TEST_F(Newspapers, OfflineTheStoredEditionsStillOpen) {
    subscribe();
    press("Return");
    readEdition(today);
    quit();
    server.stop();

    start();
    chooseFromSideMenu("My Newspapers");
    acknowledge("Could not sign in");
    seeFocusOn("Morning Post");
    press("Return");
    readEdition(today);
}

TEST_F(Newspapers, AnEditionThatWillNotOpenIsReportedToTheAccountService) {
    signInToAccount("account-token");
    configuration += "url=" + server.url() + '\n';
    server.on("POST", "/contentproviderstats/failedbook", HttpReply{});
    subscribe();
    press("Return");
    readEdition(today);
    // Its stored page gives way to something that cannot be read.
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Glib::getenv("HOME"))) {
        if (entry.is_regular_file() && readFile(entry.path()).find("Rain is expected") != std::string::npos)
            pages.push_back(entry.path());
    }
    ASSERT_EQ(pages.size(), 1);
    std::filesystem::remove(pages[0]);
    std::filesystem::create_directory(pages[0]);

    chooseRow(today);
    see("Error code: 1");
    pressButton("Close");
    ASSERT_TRUE(eventually([&] { return !server.requests("/contentproviderstats/failedbook").empty(); }));
    picojson::value report;
    picojson::parse(report, server.requests("/contentproviderstats/failedbook").at(0).body);
    for (const auto& [name, value] :
         {std::pair{"content_provider_id", "Kiosk-id"}, {"content_mimetype", "text/html"}, {"error_code", "1"}})
        EXPECT_EQ(report.get(name).to_str(), value) << name;
    EXPECT_EQ(report.get("content_id").to_str(), today);
}

} // namespace

/// What Orca says of the newspapers' screens.
class NewspapersSpeaking : public Newspapers {
protected:
    void SetUp() override { ASSERT_EQ(orca.failure(), ""); }

    ScreenReaderVoice orca;
};

// The lists of My Newspapers and of a newspaper's editions were named as their screens are, so that the place was said
// twice as a dialog over them closed: each list is named by what it holds.
TEST_F(NewspapersSpeaking, ThePlaceIsHeardOnceAsADialogOverTheListsCloses) {
    subscribe();
    orca.timesSaid("", 0);
    std::size_t from = orca.heard();
    press("Delete");
    see("Unsubscribe");
    press("Escape");
    seeFocusOn("2 unread");
    EXPECT_EQ(orca.timesSaid("My Newspapers", from), 1) << orca.saidFrom(from);

    // Into the editions, whose screen is the newspaper's.
    from = orca.heard();
    press("Return");
    seeFocusOn(today);
    EXPECT_EQ(orca.timesSaid("Morning Post", from), 1) << orca.saidFrom(from);
}

// As the last subscription ends, the words for no newspapers take the focus straight from its row, before the list
// goes: heard once, and neither the row nor the window's name again.
TEST_F(NewspapersSpeaking, TheLastSubscriptionEndedIsHeardByTheWordsForNoNewspapersAlone) {
    subscribe();
    press("Delete");
    see("Unsubscribe");
    moveTo("Unsubscribe", "Tab");
    // Once Orca has come to the dialog's button, so that what it says from here on is of the Return alone.
    ASSERT_TRUE(orca.comesToSay("Unsubscribe push button", 0)) << orca.saidFrom(0);
    const std::size_t from = orca.heard();
    press("Return");
    seeFocusOn("Add a Newspaper");
    eventually([] { return false; }, 3s);
    EXPECT_EQ(orca.timesSaid("No newspapers yet", from), 1) << orca.saidFrom(from);
    // The window's name as the dialog closes, as any dialog over the list.
    EXPECT_LE(orca.timesSaid("My Newspapers", from), 1) << orca.saidFrom(from);
    for (const char* stale : {"Morning Post", "unread"})
        EXPECT_EQ(orca.timesSaid(stale, from), 0) << stale << "\n" << orca.saidFrom(from);
}
