#include "app/library/catalogue.h"
#include "app/support/focus_mark.h"
#include "support/daisy_online_service.h"
#include "support/screen.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace {

using namespace test;
using Screen = ScreenWithText;

/// The library's screens on a small screen, in large text, at the scale that the desktop draws at.
class LibraryOnScreen : public CatalogueTest, public testing::WithParamInterface<Screen> {
protected:
    /// Starts the program on this screen in its text size, with the catalogue; false where the test runs elsewhere.
    bool startOnScreen() {
        const auto [width, height, scale, textScale] = GetParam();
        if (!onScreen(width, height, scale))
            return false;
        addCatalogue();
        setenv("GDK_DPI_SCALE", std::to_string(textScale).c_str(), 1);
        start();
        unsetenv("GDK_DPI_SCALE");
        return true;
    }

    /// The screen in the program's pixels.
    static RunningApp::Area screen() {
        const auto [width, height, scale, textScale] = GetParam();
        return {0, 0, width / scale, height / scale};
    }

    /// The words broken within themselves that would stand whole in `room` at a quarter of the size they are drawn at,
    /// as small as the program draws a text to keep its words whole.
    std::vector<std::string> wordsThatCouldStandWholeWithin(int room) const { return wordsBrokenWithin(4 * room); }
};

// In text ten times its size a sign-in form's fields asked for the width of 36 letters, and the form for the height of
// all its rows: the main window grew to 3152 px on a screen of 1024, with the library's About button off the screen,
// and the Sign In button stood below the screen's foot. The form keeps to the screen's width and scrolls, and each
// field and button that Tab reaches is in sight; at double scale too.
TEST_P(LibraryOnScreen, EveryFieldAndButtonOfASignInIsReachedWithinTheScreen) {
    addLibrary({"School Library", "external/dyn_load2learn", server.url(), categoryJson("Books", "", {}, {})});
    if (!startOnScreen())
        return;
    const RunningApp::Area screen = LibraryOnScreen::screen();
    using testing::IsSupersetOf;

    chooseFromSideMenu("Town Library");
    seeFocusOn("Token");
    EXPECT_THAT(tabRoundWithin(screen, "About this library", 6), IsSupersetOf({"Token", "Sign In", "Menu"}));
    press("Tab");
    seeFocusOn("Token");

    chooseFromSideMenu("School Library");
    seeFocusOn("User name");
    EXPECT_THAT(tabRoundWithin(screen, "About this library", 6),
                IsSupersetOf({"User name", "Password", "Sign In", "Menu"}));
    // Back up to the first field, which the form has scrolled away from.
    press("Tab");
    seeFocusOn("User name");
    tabRoundWithin(screen, "User name", 1);
}

// In text ten times its size at twice the scale only the last word of "User name" stood above the sign-in's focused
// field, and the field itself reached below the screen's foot: the form was scrolled as if it began at the view's top,
// above its margin. A field with the focus stands in sight with its caption above it, drawn smaller where the two would
// not fit at the reader's size, on a view with room for more than the field; coming back up to a field too.
TEST_P(LibraryOnScreen, ASignInsFocusedFieldStandsInSightWithItsCaption) {
    addLibrary({"School Library", "external/dyn_load2learn", server.url(), categoryJson("Books", "", {}, {})});
    if (!startOnScreen())
        return;
    chooseFromSideMenu("School Library");
    for (const auto& [key, field] : {std::pair{"", "User name"}, {"Tab", "Password"}, {"shift+Tab", "User name"}}) {
        if (*key)
            press(key);
        seeFocusOn(field);
        const RunningApp::FocusInView focus = settledFocus();
        const std::optional<RunningApp::Area> view = placeOfViewAroundFocus();
        ASSERT_TRUE(view) << field;
        const RunningApp::Area shown = view->within(screen());
        EXPECT_TRUE(shown.contains(focus.focus)) << field << " at " << focus.focus.y << '+' << focus.focus.height
                                                 << " in " << shown.y << '+' << shown.height;
        // Where the view holds hardly more than the field, its caption cannot stand in sight with it.
        if (shown.height < focus.focus.height * 4 / 3)
            continue;
        const std::optional<RunningApp::Area> caption = placeOfLetters(field);
        ASSERT_TRUE(caption) << field;
        EXPECT_TRUE(shown.contains(*caption)) << "the caption " << field << " at " << caption->y << '+'
                                              << caption->height << " in " << shown.y << '+' << shown.height;
    }
}

// In text ten times its size a book's details broke its names and values within their words beside each other
// ("For-mat:", "Li-brary:", "Lan-guage:"), where one above the other each word would have stood whole. At twice the
// scale on 800 by 600 px the library's name read "To-wn Library", and the title "V-olume 01": each word of the details
// stands on one line, drawn smaller where it is wider than the window, and each control of the details is reached by
// Tab within the screen. At twice the scale the Download button broke its one word into three lines and stood taller
// than the screen: a button's title is drawn as small as keeps its words whole.
TEST_P(LibraryOnScreen, ABooksDetailsBreakNoWordAndEachOfTheirControlsIsReachedWithinTheScreen) {
    if (!startOnScreen())
        return;
    openBooks();
    press("alt+Return");
    seeFocusOn("Volume 01");
    // The format's value, once the details have come: in the largest text it stands below the view that opens at the
    // title.
    seeContent("EPUB");
    const RunningApp::FocusInView title = settledFocus();
    // What the window leaves a text, less its borders and those of the list of details.
    const int room = title.view.within(screen()).width * 9 / 10;
    EXPECT_THAT(wordsThatCouldStandWholeWithin(room), testing::IsEmpty()) << "within " << room << " px";
    std::vector<std::string> met;
    for (int control = 0; control < 12 && (met.empty() || met.back() != "Back"); ++control) {
        if (control > 0)
            press("Tab");
        met.push_back(settledFocus().name);
        if (std::optional<RunningApp::Area> button = placeOfButton(met.back())) {
            EXPECT_TRUE(screen().contains(*button)) << met.back() << " at " << button->x << ',' << button->y << ' '
                                                    << button->width << 'x' << button->height;
        }
    }
    EXPECT_THAT(met, testing::IsSupersetOf({"Volume 01", "Download", "Format: EPUB", "Back"}));
}

// In text ten times its size a book's details opened with the cover above the view and only its foot in sight, as
// the title that has the focus, below it, took the rest of the view. They open at their top, with the title; the cover
// stands below the title where it cannot stand beside it.
TEST_P(LibraryOnScreen, ABooksDetailsOpenAtTheirTopWithTheTitle) {
    if (!startOnScreen())
        return;
    openBooks();
    press("alt+Return");
    seeFocusOn("Volume 01");
    seeContent("EPUB");
    const RunningApp::FocusInView title = settledFocus();
    const std::optional<RunningApp::Area> view = placeOfViewAroundFocus();
    ASSERT_TRUE(view);
    // Nothing but the page's border above the title: no cover, scrolled out of sight. The title may be taller than
    // the view.
    constexpr int pageBorder = 24;
    EXPECT_GE(title.focus.y, view->y) << "the title at " << title.focus.y << " in " << view->y;
    EXPECT_LE(title.focus.y - view->y, pageBorder) << "the title at " << title.focus.y << " in " << view->y;
}

// In text ten times its size at twice the scale Advanced Search broke "Langu-age" in its list, the word wider than
// the list's column, and its value below stood out of sight. A row's words stand whole, drawn as small as they fit.
TEST_P(LibraryOnScreen, AdvancedSearchKeepsEachWordOfItsRowsWhole) {
    if (!startOnScreen())
        return;
    chooseFromSideMenu("Town Library");
    signInWithToken("token");
    see("Fiction");
    moveTo("Search this library", "Tab");
    enter("owls");
    seeFocusOn("Volume 01");
    pressButton("Advanced Search");
    seeFocusOn("Language");
    settledFocus();
    // The row's title above the value that it has: broken, the title takes two lines, and with the value the row is
    // more than three lines of the reader's size high.
    const std::optional<RunningApp::Area> row = placeOfText("Language\u2029None");
    ASSERT_TRUE(row);
    constexpr int ordinaryLine = 16;
    // Above and below the row's text, and its line under it.
    constexpr int rowPadding = 2 * 12 + 2;
    const int line = std::get<3>(GetParam()) * ordinaryLine;
    EXPECT_LT(row->height, 3 * line + rowPadding) << "the row " << row->height << " high, a line " << line;
}

// In text ten times its size at twice the scale a category's row stood 399 px high in a list of 137: the list showed
// its start, and Down went on to the next row, the rest of its name out of the keyboard's reach. Down scrolls through a
// row taller than the list, the focus staying on it, and Up back to its start.
TEST_P(LibraryOnScreen, DownAndUpScrollThroughARowTallerThanTheList) {
    if (!startOnScreen())
        return;
    chooseFromSideMenu("Town Library");
    signInWithToken("token");
    seeFocusOn("Fiction");
    RunningApp::FocusInView row = settledFocus();
    const RunningApp::Area list = row.view.within(screen());
    for (const auto& [key, toEnd] : {std::pair{"Down", true}, {"Up", false}}) {
        const auto shows = [&, toEnd] {
            return toEnd ? row.focus.y + row.focus.height <= list.y + list.height : row.focus.y >= list.y;
        };
        for (int step = 0; step < 12 && row.focus.height > list.height && !shows(); ++step) {
            press(key);
            row = settledFocus();
            ASSERT_EQ(row.name, "Fiction") << key << " left the row";
        }
        EXPECT_TRUE(shows()) << key << ": the row at " << row.focus.y << '+' << row.focus.height << " in " << list.y
                             << '+' << list.height;
    }
}

// In text ten times its size at twice the scale a download's progress, written within its bar, held the window 1787 px
// wide on a screen of 400, with the button that cancels the download off the screen's edge. The progress and the
// button keep within the screen.
TEST_P(LibraryOnScreen, ADownloadsProgressAndItsCancelButtonAreWithinTheScreen) {
    if (!startOnScreen())
        return;
    files.on("GET", "/file/1", HttpReply::silence());
    openBooks();
    press("alt+Return");
    seeFocusOn("Volume 01");
    seeContent("EPUB");
    moveTo("Download", "Tab");
    press("Return");
    seeFocusOn("Cancel Download");
    settledFocusWithin(screen());
    see("Preparing");
}

// In text ten times its size at twice the scale the table of Manage Libraries stood wider than the screen, a library's
// check box off its edge and its name broken after two letters beyond a wide blank. The table and its rows keep within
// the screen. On 800 by 600 px its row read "To-wn Library", and the library's information "The-re is no": each word
// about a library stands on one line, drawn smaller where it is wider than the room.
TEST_P(LibraryOnScreen, ManageLibrariesKeepsItsRowsInSightAndALibrarysInformationBreaksNoWord) {
    if (!startOnScreen())
        return;
    chooseFromSideMenu("Manage Libraries");
    see("Town Library");
    const RunningApp::FocusInView row = settledFocusWithin(screen());
    // A table's cell tells its letters' places as if on one line: the row's height tells its lines. Two words whole
    // take two lines at most, of the reader's size or less; "To-wn Library" took three and more.
    constexpr int ordinaryLine = 16;
    constexpr int rowPadding = 2 * 12 + 2;
    const int line = std::get<3>(GetParam()) * ordinaryLine;
    EXPECT_LT(row.focus.height, 2 * line + rowPadding) << "the row " << row.focus.height << " high, a line " << line;
    const int room = row.view.within(screen()).width * 9 / 10;
    press("Return");
    seeFocusOn("There is no information about this library.");
    EXPECT_THAT(wordsThatCouldStandWholeWithin(room), testing::IsEmpty()) << "within " << room << " px";
}

/// The screens on which the word that a library listed nothing stands whole: on 800 by 600 px at twice the scale in the
/// largest text, the window's bars leave the list a strip lower than a line of it at its least size.
class EmptyCatalogueOnScreen : public LibraryOnScreen {
protected:
    /// Starts the program on this screen with a library that lists nothing, and opens that library; false where the
    /// test runs elsewhere.
    bool openALibraryThatListsNothing() {
        addLibrary({.name = "North Library",
                    .implementationId = "contentmeta2/base",
                    .url = server.url("/"),
                    .rootCategory = categoryJson(
                        "", "", {{"providerIdentifier", "North"}, {"dynamic_menu", "1"}, {"dynamic_menu_id", "top"}})});
        server.on("GET", "/North/categories/top", HttpReply{R"({"name":"North","sub":[]})"});
        if (!startOnScreen())
            return false;
        chooseFromSideMenu("North Library");
        seeFocusOn("This library listed nothing");
        settledFocus();
        return true;
    }
};

// The word that a library listed nothing stands whole on the screen, each of its words whole, where a break within one
// reads as two words: in the largest text it was higher than the screen, broken as "noth-ing", with its picture above
// it.
TEST_P(EmptyCatalogueOnScreen, TheWordThatALibraryListedNothingStandsWhole) {
    if (!openALibraryThatListsNothing())
        return;
    const std::optional<RunningApp::Area> words = placeOfText("This library listed nothing");
    ASSERT_TRUE(words);
    EXPECT_TRUE(screen().contains(*words))
        << "at " << words->x << ',' << words->y << ' ' << words->width << 'x' << words->height;
    // No word of it is as wide as the screen, which only a break within it would fit.
    EXPECT_THAT(wordsBrokenWithin(screen().width), testing::IsEmpty());
}

/// The screens on which the window's bars leave an empty list a strip lower than a line of its title.
class EmptyCatalogueInAStrip : public EmptyCatalogueOnScreen {};

// On 800 by 600 px at twice the scale in the largest text the window's bars take 250 of its 300 px, and the word that a
// library listed nothing, which has the focus, was drawn at its full size, broken within its words, 5600 px high, with
// the view left where it was. It is drawn as small as a title may be, its words whole, and the view shows its start,
// where the focus is.
TEST_P(EmptyCatalogueInAStrip, TheFocusedWordThatALibraryListedNothingIsInSight) {
    if (!openALibraryThatListsNothing())
        return;
    const std::optional<RunningApp::Area> view = placeOfViewAroundFocus();
    ASSERT_TRUE(view);
    const RunningApp::Area shown = view->within(screen());
    const std::optional<RunningApp::Area> first = placeOfFocusedLetter(0);
    ASSERT_TRUE(first);
    const std::string where = "its first letter at " + std::to_string(first->y) + '+' + std::to_string(first->height) +
                              " in a view at " + std::to_string(shown.y) + '+' + std::to_string(shown.height);
    EXPECT_TRUE(shown.contains(*first)) << where;
    EXPECT_GT(test::inkOf(*first), first->width * first->height / 20) << where << ": it is not drawn there";
    EXPECT_THAT(wordsBrokenWithin(screen().width), testing::IsEmpty());
}

/// A library's message to the reader on these screens.
class ServiceMessageOnScreen : public LibraryOnScreen {
protected:
    static constexpr const char* message =
        "Your loan of this book has ended, and it has gone back to the shelves for the next reader";

    /// Starts the program on this screen, and opens the loan of a talking library that answers with the message;
    /// false where the test runs elsewhere.
    bool openTheMessage() {
        service.items["tones"] = {.title = "Tones"};
        service.lists["issued"] = {"tones"};
        addLibrary({.name = "Talking Library",
                    .implementationId = "external/dodp",
                    .url = service.url(),
                    .rootCategory = categoryJson("", "", {{"website", "https://library.example.org/help"}},
                                                 {categoryJson("My loans", "issued", {{"search_result_type", "B"}})})});
        service.on("getContentResources", soap::fault("invalidOperation", message));
        if (!startOnScreen())
            return false;
        openStreamedLoan("Talking Library", service.password, "Tones");
        seeFocusOn(message);
        return true;
    }

    /// Whether the focused text's letter at `offset` stands within the view around it, on the screen.
    bool letterInSight(int offset) const {
        const std::optional<RunningApp::Area> view = placeOfViewAroundFocus();
        const std::optional<RunningApp::Area> letter = placeOfFocusedLetter(offset);
        return view && letter && view->within(screen()).contains(*letter);
    }

    DaisyOnlineService service;
};

// In text ten times its size at twice the scale a library's message stood 1632 px high in a view of 180: its first two
// lines showed as it took the focus, and Down went on to the help below it, the rest of the message never in sight.
// Down scrolls through the message, the focus staying on it, until its last letter is in sight, and then goes on to
// the help, whose first letter is in sight as it takes the focus.
TEST_P(ServiceMessageOnScreen, EachLineOfALibrarysMessageIsBroughtIntoSightByDown) {
    if (!openTheMessage())
        return;
    settledFocus();
    EXPECT_TRUE(letterInSight(0));
    const int last = static_cast<int>(std::string_view(message).size()) - 1;
    for (int step = 0; step < 30 && !letterInSight(last); ++step) {
        press("Down");
        ASSERT_EQ(settledFocus().name, message) << "Down " << step + 1 << " left the message";
    }
    EXPECT_TRUE(letterInSight(last));
    press("Down");
    seeFocusOn("If you need help, please contact the library.");
    settledFocus();
    EXPECT_TRUE(letterInSight(0));
}

INSTANTIATE_TEST_SUITE_P(Screens, LibraryOnScreen,
                         testing::Values(Screen{1280, 900, 1, 10}, Screen{1024, 768, 1, 10}, Screen{800, 600, 1, 10},
                                         Screen{1280, 900, 2, 10}, Screen{800, 600, 2, 10}, Screen{1024, 768, 2, 1}),
                         [](const auto& screen) { return nameOf(screen.param); });
INSTANTIATE_TEST_SUITE_P(Screens, EmptyCatalogueOnScreen,
                         testing::Values(Screen{1280, 900, 1, 10}, Screen{1024, 768, 1, 10}, Screen{800, 600, 1, 10},
                                         Screen{1280, 900, 2, 10}, Screen{1024, 768, 2, 1}),
                         [](const auto& screen) { return nameOf(screen.param); });

INSTANTIATE_TEST_SUITE_P(Screens, ServiceMessageOnScreen,
                         testing::Values(Screen{1280, 900, 1, 10}, Screen{800, 600, 2, 10}, Screen{1024, 768, 2, 1}),
                         [](const auto& screen) { return nameOf(screen.param); });

INSTANTIATE_TEST_SUITE_P(Screens, EmptyCatalogueInAStrip, testing::Values(Screen{800, 600, 2, 10}),
                         [](const auto& screen) { return nameOf(screen.param); });

} // namespace
