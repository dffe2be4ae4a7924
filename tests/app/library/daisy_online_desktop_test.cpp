#include "app/support/keyboard_reader.h"
#include "support/book_builder.h"
#include "support/daisy_online_service.h"
#include "support/sink_recorder.h"

#include <gmock/gmock.h>

namespace {

using namespace test;

/// A reader's day with a DAISY Online library that behaves as a standard server, whose one loan is a talking book.
class DaisyOnlineLibrary : public KeyboardReaderTest {
protected:
    DaisyOnlineLibrary() {
        const TalkingBook book{.chapters = {{{{"First", 1}, {"Low tone", 1}}, mp3Of({{400, 2}})}}};
        auto& loan = service.items["tones"] = {.title = "Tones of the Evening", .resources = {}};
        for (const auto& [name, content] : book.daisy202())
            loan.resources.push_back({name, content});
        service.items["owls"] = {.title = "Owls"};
        service.lists["issued"] = {"tones"};
        addLibrary(
            {"Talking Library", "external/dodp", service.url(),
             categoryJson("", "", {},
                          {categoryJson("My loans", "issued", {{"search_result_type", "B"}}),
                           categoryJson("New books", "new", {{"search_result_type", "B"}}),
                           categoryJson("Search", "SEARCH", {{"default_search", "1"}, {"search_result_type", "B"}})})});
    }

    DaisyOnlineService service;
};

TEST_F(DaisyOnlineLibrary, ALoanOfOneIsListedFoundStreamedAndReturned) {
    start();
    chooseFromSideMenu("Talking Library");
    signIn("ann", service.password);
    chooseRow("My loans");
    seeFocusOn("Tones of the Evening");
    pressButton("Back");

    moveTo("Search this library", "Tab");
    enter("evening");
    seeFocusOn("Tones of the Evening");
    EXPECT_FALSE(isShowing("Owls"));
    press("Return");
    pressButton("Add to Bookshelf");
    pressButton("Open Book, streamed");
    seeContent("Low tone");
    const SinkRecorder sink;
    outputOf({"playerctl", "play"});
    ASSERT_TRUE(eventually([&] { return !sink.tones().empty(); }));
    EXPECT_NEAR(sink.tones().front().hertz, 400, 20);
    press("ctrl+w");

    seeFocusOn("Tones of the Evening");
    pressButton("Back");
    chooseRow("My loans");
    chooseRow("Tones of the Evening");
    // A borrowed book goes back to its library as it leaves the shelf.
    pressButton("Remove Book");
    see("A borrowed book goes back to its library.");
    pressButton("Yes");
    EXPECT_TRUE(eventually([&] { return !service.calls("returnContent tones").empty(); }));
    pressButton("Back");
    pressButton("Sign Out");
    press("Return");
    seeFocusOn("User name");
    EXPECT_TRUE(eventually([&] { return service.openSessions() == 0; }));
    EXPECT_EQ(service.sessionsLoggedOff(), 2);
}

TEST_F(DaisyOnlineLibrary, AWordOfATitleFindsTheBookWhereTheLibraryAsksWhatToSearchBy) {
    service.searchesByChoice = true;
    start();
    chooseFromSideMenu("Talking Library");
    signIn("ann", service.password);
    moveTo("Search this library", "Tab");
    enter("evening");
    seeFocusOn("Tones of the Evening");
    EXPECT_FALSE(isShowing("Owls"));
    EXPECT_THAT(service.calls("getQuestions searchBy"),
                testing::ElementsAre("getQuestions searchBy=byAuthor", "getQuestions searchBy=byTitle"));
}

TEST_F(DaisyOnlineLibrary, ASearchThatTheLibraryCannotCarryOutIsSaidToHaveFailed) {
    // Neither the short search nor the search form is taken.
    service.on("getQuestions", soap::fault("invalidParameterFault", "No searching today"));
    start();
    chooseFromSideMenu("Talking Library");
    signIn("ann", service.password);
    moveTo("Search this library", "Tab");
    enter("evening");
    acknowledge("The library could not carry out this search.");
    see("Search failed");
    seeNo("No books found");
    EXPECT_EQ(service.calls("getQuestions").size(), 2);
}

// A reader told "No books found" in My loans believes the loans are gone.
TEST_F(DaisyOnlineLibrary, LoansThatTheLibraryDidNotListAreNotSaidToBeNone) {
    start();
    chooseFromSideMenu("Talking Library");
    signIn("ann", service.password);
    service.on("getContentList", HttpReply{"<html><body>Guest Wi-Fi: accept the terms</body></html>"});
    chooseRow("My loans");
    acknowledge("The library could not carry out this search.");
    see("Search failed");
    seeNo("No books found");
    EXPECT_FALSE(isShowing("Tones of the Evening"));
    pressButton("Back");

    // An answer that unpacks to gigabytes is stopped at its bound, and the reader is told so.
    service.on("getContentList", HttpReply::packedBomb(16 << 20, 256));
    chooseRow("My loans");
    acknowledge("The library sent more than a catalogue holds");
    see("Search failed");
    pressButton("Back");

    service.restore("getContentList");
    chooseRow("My loans");
    seeFocusOn("Tones of the Evening");
    pressButton("Back");
    service.lists["issued"].clear();
    chooseRow("My loans");
    see("No books found");
    seeNo("Search failed");
}

} // namespace
