#include "app/support/keyboard_reader.h"

namespace {

using namespace test;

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

} // namespace
