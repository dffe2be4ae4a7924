#include "app/support/focus_mark.h"
#include "app/support/keyboard_reader.h"
#include "support/book_builder.h"
#include "support/screen.h"

#include <atspi/atspi.h>

#include <regex>
#include <tuple>

namespace {

using namespace test;

/// Listens as a screen reader does to what comes and goes, and asks the name of each.
class BookNavigation : public KeyboardReaderTest {
protected:
    BookNavigation() {
        atspi_init();
        for (const char* kind : events)
            atspi_event_listener_register_from_callback(heard, nullptr, nullptr, kind, nullptr);
    }
    ~BookNavigation() override {
        for (const char* kind : events)
            atspi_event_listener_deregister_from_callback(heard, nullptr, kind, nullptr);
    }

    /// Opens a book of one chapter in text ten times its size.
    void readInTheLargestText(const std::string& chapter) {
        openInTextOfSize(folder.write("one.epub", Epub{.chapters = {chapter}}.files().zipped()), 10);
    }

    /// Tabs from the focus round a sheet, and gives the names of the controls met; each is wholly within the screen.
    std::vector<std::string> metWithinTheScreen(const std::vector<const char*>& keys,
                                                RunningApp::Area screen = {0, 0, 1280, 900}) {
        std::vector<std::string> met;
        for (const char* key : keys) {
            met.push_back(settledFocusWithin(screen).name);
            press(key);
        }
        return met;
    }

private:
    static void heard(AtspiEvent* event, void*) {
        g_free(atspi_accessible_get_name(event->source, nullptr));
        if (G_VALUE_HOLDS_OBJECT(&event->any_data)) {
            if (auto* child = ATSPI_ACCESSIBLE(g_value_get_object(&event->any_data)))
                g_free(atspi_accessible_get_name(child, nullptr));
        }
    }
    static constexpr const char* events[] = {"object:children-changed", "object:state-changed",
                                             "object:property-change"};
};

TEST_F(BookNavigation, OpensAndClosesUnderAScreenReaderWithoutAComplaintFromTheToolkit) {
    const Epub epub{.chapters = {"<h1>Opening</h1><p>Words of the book.</p>", "<h1>Later</h1><p>More words.</p>"}};
    const auto book = folder.write("two.epub", epub.files().zipped());
    start();
    handOver(book);
    seeContent("Words of the book.");
    for (int round = 0; round < 2; ++round) {
        press("alt+h");
        seeFocusOn("Level 1, 16%");
        press("Escape");
        seeNo("Level 1, 16%");
    }
    // The toolkit's complaints fail the test as it ends.
}

// In a Word file from pandoc the headings' list placed a heading at its paragraph, where Where Am I, once the heading
// was chosen, told the reader's place at its first word: 4% in the list and 16.7% in Where Am I. Both tell one place.
TEST_F(BookNavigation, WhereAmIOnAHeadingChosenTellsThePlaceThatTheListGaveIt) {
    start();
    handOver(sourceFolder() / "tests/engine/office/manual/manual-from-md.docx");
    seeContent("Read this first.");
    press("alt+h");
    seeFocusOn("Getting started");
    moveTo("Using it", "Down");
    const std::string row = settledFocus().name;
    std::smatch place;
    ASSERT_TRUE(std::regex_search(row, place, std::regex(R"((\d+)%$)"))) << row;
    press("Return");
    seeNo("Close");
    press("ctrl+i");
    see("Position:\n" + place[1].str() + '.');
    press("Return");
}

// In text ten times its size the sheet keeps within the screen: its tabs scroll, a heading takes more lines, and the
// place on the pages' tab and the bookmarks' buttons wrap, where each made the sheet's content wider than the screen
// and cut off what stood at its end.
TEST_F(BookNavigation, InTheLargestTextKeepsItsTabsListsAndButtonsWithinTheScreen) {
    readInTheLargestText("<h1>Opening of the book</h1><p>Words of the book.</p>");
    press("ctrl+b");
    press("alt+h");
    see("Close");
    // Round the headings' tab and on to the bookmarks'.
    const std::vector<std::string> met = metWithinTheScreen({"Tab", "Tab", "alt+b", "Tab", "Tab", "Tab", "Tab"});
    for (const char* control : {"Close", "Edit Note", "Delete"})
        EXPECT_TRUE(std::ranges::count(met, control) > 0) << control << " was never reached";
}

// In text ten times its size the headings' list had a few lines of the sheet, the rest held by the words of the pages'
// tab, which is not shown; and the sheet, fitted to the screen at a width other than its own, grew past the screen's
// foot with its Close button. The list of a book of many headings has most of the sheet, and every control is within
// the screen.
TEST_F(BookNavigation, InTheLargestTextTheHeadingsHaveTheSheetWithinTheScreen) {
    std::vector<std::string> chapters;
    for (int chapter = 1; chapter <= 20; ++chapter)
        chapters.push_back("<h1>Chapter " + std::to_string(chapter) + "</h1><p>Words of the book.</p>");
    openInTextOfSize(folder.write("many.epub", Epub{.chapters = chapters}.files().zipped()), 10);
    press("alt+h");
    see("Close");
    const RunningApp::Area screen{0, 0, 1280, 900};
    const RunningApp::FocusInView heading = settledFocusWithin(screen);
    std::optional<RunningApp::FocusInView> close;
    for (int control = 0; control < 4 && !close; ++control) {
        press("Tab");
        if (const RunningApp::FocusInView focus = settledFocusWithin(screen); focus.name == "Close")
            close = focus;
    }
    ASSERT_TRUE(close) << "Close was never reached";
    // Between the list's top and the Close button below it, a heading and its place, in two lines, each about as high
    // as the button's one.
    EXPECT_GE(close->focus.y - heading.focus.y, 2 * close->focus.height)
        << heading.name << " at " << heading.focus.y << "; Close at " << close->focus.y << ", " << close->focus.height
        << " px high";
}

// On a screen of 800 px in text ten times its size the tabs' titles and their arrows were wider than the screen, and
// the headings' list, as wide as it had first been laid out, kept its window so: the sheet's content scrolled
// sideways, with the list's end and a heading's last letters beyond the screen's edge. A title too wide is cut short,
// the list takes the width that it is given, and the list and the Close button are within the screen. The tabs and the
// Close button, in the reader's size, took two thirds of the screen's height and left the list 179 px; they are drawn
// no larger than the window's bars, and the list has most of the screen.
TEST_F(BookNavigation, OnASmallScreenInTheLargestTextTheTabsAndTheListAreNoWiderThanTheScreen) {
    if (!onScreen(800, 600))
        return;
    readInTheLargestText("<h1>Opening of the book</h1><p>Words of the book.</p>");
    press("alt+h");
    see("Close");
    const std::vector<std::string> met = metWithinTheScreen({"Tab", "Tab"}, {0, 0, 800, 600});
    EXPECT_TRUE(std::ranges::count(met, "Close") > 0) << "Close was never reached";
    // The first heading, in its list.
    RunningApp::FocusInView heading = settledFocusWithin({0, 0, 800, 600});
    for (int control = 0; control < 3 && heading.name.find("Level 1") == std::string::npos; ++control) {
        press("Tab");
        heading = settledFocusWithin({0, 0, 800, 600});
    }
    EXPECT_GE(heading.view.height, 600 / 2) << heading.name << " in a list " << heading.view.height << " px high";
}

/// A screen's width and height, and the scale that the desktop draws at.
class SearchOnScreen : public BookNavigation, public testing::WithParamInterface<std::tuple<int, int, int>> {};

// The same holds for the search on a smaller screen: the count of the places found wraps, where it made the sheet
// wider than the screen. At twice the scale on 1024 by 768 px the Close button, in the reader's size, took 166 px of
// the screen's 384, and the search field was cut off at its foot in a view lower than itself; on 800 by 600 px the
// sheet ran off the screen with its Close button. The field and the button are drawn no larger than the window's bars,
// and each control is whole within its view and the screen.
TEST_P(SearchOnScreen, TheSearchKeepsWithinTheScreenInTheLargestText) {
    const auto [width, height, scale] = GetParam();
    if (!onScreen(width, height, scale))
        return;
    // Places found as many as in a novel, in sentences as long as its, each row taller than the screen.
    std::string chapter;
    for (int paragraph = 0; paragraph < 60; ++paragraph)
        chapter += "<p>Words of the book, and more words of the book, which the reader follows from one line to the "
                   "next as the sentence winds on.</p>";
    readInTheLargestText(chapter);
    press("ctrl+f");
    see("Close");
    const RunningApp::Area screen{0, 0, width / scale, height / scale};
    const RunningApp::FocusInView field = settledFocusWithin(screen);
    EXPECT_TRUE(field.view.contains(field.focus)) << field.name << " at " << field.focus.y << '+' << field.focus.height
                                                  << " in a view at " << field.view.y << '+' << field.view.height;
    enter("words");
    // The place found, which takes the focus, is shown from its start, and drawn, in a list that has most of the
    // sheet: the count of places found, on four lines, left it 46 px of a screen of 300, and a list filled while it
    // showed drew none of its rows until the window was laid out anew.
    const RunningApp::FocusInView found = settledFocusWithin(screen);
    EXPECT_TRUE(found.focus.y >= found.view.y && found.focus.y < found.view.y + found.view.height)
        << found.name << " at " << found.focus.y << " in a list at " << found.view.y << '+' << found.view.height;
    EXPECT_GE(found.view.height * 5, screen.height * 2)
        << "a list " << found.view.height << " px high on a screen of " << screen.height;
    const RunningApp::Area list = found.view.within(screen);
    EXPECT_GT(test::inkOf(list) * 100, list.width * list.height) << "nothing is drawn in the list";
    // At twice the scale on 800 by 600 px the list was 116 px high, and a line of its text 156: no line of a place
    // found was ever whole in sight. In a list so low the rows' text is drawn smaller, so that a line of the place
    // found is whole in the list, and the row can be read as the list scrolls.
    const std::optional<RunningApp::Area> letter = placeOfFocusedLetter(0);
    ASSERT_TRUE(letter) << found.name;
    EXPECT_TRUE(letter->y >= found.view.y && letter->y + letter->height <= found.view.y + found.view.height)
        << "a line " << letter->height << " px high at " << letter->y << " in a list at " << found.view.y << '+'
        << found.view.height;
    // Each row was taller than the list, and its end could be read only by scrolling the list, which no key does. A
    // row is drawn smaller, down to half the size of a line, and cut short after the place found, so that the row
    // that has the focus is whole within the list, the next as much.
    for (int row = 0; row < 2; ++row) {
        const RunningApp::FocusInView shown = settledFocusWithin(screen);
        EXPECT_TRUE(shown.focus.y >= shown.view.y &&
                    shown.focus.y + shown.focus.height <= shown.view.y + shown.view.height)
            << "row " << row << ' ' << shown.focus.height << " px high at " << shown.focus.y << " in a list at "
            << shown.view.y << '+' << shown.view.height;
        // What a screen reader reads of the row is the whole place found, however short the row is drawn.
        EXPECT_THAT(shown.name, testing::HasSubstr("as the sentence winds on.")) << "row " << row;
        EXPECT_THAT(shown.name, testing::Not(testing::HasSubstr("…"))) << "row " << row;
        press("Down");
    }
    press("Home");
    const std::vector<std::string> met = metWithinTheScreen({"Tab", "Tab", "Tab"}, screen);
    EXPECT_TRUE(std::ranges::count(met, "Close") > 0) << "Close was never reached";
}

/// A screen's size, the scale that the desktop draws at, and how many times its usual size the text is.
class NavigationOnScreen : public BookNavigation, public testing::WithParamInterface<ScreenWithText> {};

// Go to Page's field and the line that tells the current page were drawn in the reader's size: in text ten times its
// size on a small screen the field alone was higher than the sheet's page, and the list of pages had no room for a
// row, or a strip in which its row was cut short to nothing. They are drawn no larger than the window's bars, and the
// field, a whole row of the list with its page's number in sight, and the Close button are within the screen.
TEST_P(NavigationOnScreen, TheFieldAWholeRowOfThePagesAndCloseAreInSight) {
    const auto [width, height, scale, textScale] = GetParam();
    if (!onScreen(width, height, scale))
        return;
    std::string chapter;
    std::string pages;
    for (int page = 1; page <= 30; ++page) {
        const std::string number = std::to_string(page);
        chapter += "<p id='p" + number + "'>Words of the book on page " + number + ".</p>";
        pages += "<li><a href='ch1.xhtml#p" + number + "'>" + number + "</a></li>";
    }
    const auto book = folder.write("pages.epub", Epub{.chapters = {chapter}, .pages = pages}.files().zipped());
    openInTextOfSize(book, textScale);
    press("ctrl+g");
    see("Close");
    const RunningApp::Area screen{0, 0, width / scale, height / scale};
    const RunningApp::FocusInView field = settledFocusWithin(screen);
    EXPECT_EQ(field.name, "Go to Page");
    EXPECT_TRUE(field.view.contains(field.focus)) << field.name << " at " << field.focus.y << '+' << field.focus.height
                                                  << " in a view at " << field.view.y << '+' << field.view.height;
    press("Tab");
    const RunningApp::FocusInView row = settledFocusWithin(screen);
    EXPECT_THAT(row.name, testing::StartsWith("1")) << "the first page's row";
    EXPECT_TRUE(row.focus.height > 0 && row.focus.y >= row.view.y &&
                row.focus.y + row.focus.height <= row.view.y + row.view.height)
        << row.name << ' ' << row.focus.height << " px high at " << row.focus.y << " in a list at " << row.view.y << '+'
        << row.view.height;
    // Its words are drawn in it: where the row was cut short to nothing, only the ellipsis was.
    const RunningApp::Area drawn = row.focus.within(screen);
    EXPECT_GT(test::inkOf(drawn) * 20, drawn.width * drawn.height) << "the row of " << row.name << " is drawn empty";
    const std::vector<std::string> met = metWithinTheScreen({"Tab", "Tab", "Tab"}, screen);
    EXPECT_TRUE(std::ranges::count(met, "Close") > 0) << "Close was never reached";
}

// In text ten times its size at twice the scale, the current heading's row was too high for the list with its level
// and place, and was cut short to nothing but an ellipsis beside them; the words of the empty bookmarks' list, in the
// reader's size, ran off the list's foot. A row keeps its own words before its details, at least its first word, and
// the empty list's words are drawn as small as is needed to be whole in the list.
TEST_P(NavigationOnScreen, AHeadingsRowShowsItsWordsAndAnEmptyListAllOfItsOwn) {
    const auto [width, height, scale, textScale] = GetParam();
    if (!onScreen(width, height, scale))
        return;
    const auto book =
        folder.write("long.epub", Epub{.chapters = {"<h1>Remembrances of the country</h1><p>Words of the book.</p>",
                                                    "<h1>Later</h1><p>More words.</p>"},
                                       .contents = "<li><a href='ch1.xhtml'>Remembrances of the country</a></li>"
                                                   "<li><a href='ch2.xhtml'>Later</a></li>"}
                                      .files()
                                      .zipped());
    openInTextOfSize(book, textScale);
    press("alt+h");
    seeFocusOn("Remembrances of the country");
    // Round the sheet and back, so that the tab, which the focus passes as the sheet opens, is left behind.
    press("Tab");
    press("shift+Tab");
    seeFocusOn("Remembrances of the country");
    const RunningApp::Area screen{0, 0, width / scale, height / scale};
    const RunningApp::FocusInView row = settledFocusWithin(screen);
    EXPECT_THAT(row.name, testing::StartsWith("Remembrances of the country"));
    // The row's first line holds its first word, where an ellipsis alone left it nearly empty.
    RunningApp::Area firstLine = row.focus.within(screen);
    firstLine.height /= 3;
    EXPECT_GT(test::inkOf(firstLine) * 20, firstLine.width * firstLine.height)
        << "the row of " << row.name << " begins with nothing: " << test::inkOf(firstLine) << " of "
        << firstLine.width * firstLine.height;
    press("alt+b");
    seeFocusOn("No bookmarks.");
    const RunningApp::FocusInView empty = settledFocusWithin(screen);
    EXPECT_EQ(empty.name, "No bookmarks.");
    const std::optional<RunningApp::Area> last = placeOfFocusedLetter(static_cast<int>(empty.name.size()) - 1);
    ASSERT_TRUE(last) << empty.name;
    EXPECT_TRUE(last->y >= empty.view.y && last->y + last->height <= empty.view.y + empty.view.height)
        << "its last letter " << last->height << " px high at " << last->y << " in a list at " << empty.view.y << '+'
        << empty.view.height;
}

// A bookmark's note of a line or two was cut short with an ellipsis in the list, wherever the list was not narrow in
// lines of its text, so that a reader at twice the scale could not read their own note: its words wrap over the lines
// they need, and its row is in sight with its last letter.
TEST_P(NavigationOnScreen, ABookmarksNoteIsShownWholeInTheList) {
    const auto [width, height, scale, textScale] = GetParam();
    if (!onScreen(width, height, scale))
        return;
    const auto book = folder.write(
        "noted.epub",
        Epub{.chapters = {"<h1>Harvest</h1><p>Words of the book.</p>", "<p>More words.</p>"}}.files().zipped());
    openInTextOfSize(book, textScale);
    const RunningApp::Area screen{0, 0, width / scale, height / scale};
    // A heading's row, of one line and its details, as a note's of one line would be.
    press("alt+h");
    seeFocusOn("Chapter 1");
    press("Tab");
    press("shift+Tab");
    seeFocusOn("Chapter 1");
    const RunningApp::FocusInView heading = settledFocusWithin(screen);
    press("Escape");
    seeNo("Chapter 1");

    press("ctrl+b");
    press("ctrl+alt+b");
    seeFocusOn("Note, up to 200 characters");
    const std::string note = "Ask about the harvest figures of the second chapter and set them beside what the farmer "
                             "said last spring, before the storms came over the hills and the river rose to the mill";
    type(note);
    press("Return");
    seeNo("Note, up to 200 characters");
    press("alt+b");
    seeFocusOn(note.substr(0, 20));
    press("Tab");
    press("shift+Tab");
    seeFocusOn(note.substr(0, 20));
    const RunningApp::FocusInView row = settledFocusWithin(screen);
    EXPECT_THAT(row.name, testing::StartsWith(note));
    // On a low screen in very large text the buttons above the list left it a strip of 46 to 76 px, in which the note
    // was drawn at a fraction of its size and cut short after a few words: the list has the room that its row needs,
    // up to the whole page, as the headings' list has, and the buttons are reached by scrolling.
    EXPECT_GE(row.view.height + 2, std::min(heading.view.height, 2 * heading.focus.height))
        << "a list of " << row.view.height << " px where the headings' has " << heading.view.height;
    // Its words take the lines they need, where the list cut them short on one; a list lower than two rows draws them
    // smaller to fit, as it does any row.
    if (row.view.height >= 2 * heading.focus.height) {
        EXPECT_GT(row.focus.height, heading.focus.height + heading.focus.height / 4)
            << "a row of " << row.focus.height << " px beside a heading's of " << heading.focus.height
            << " in a list of " << row.view.height;
    }
    // And the whole row is in sight in the list.
    EXPECT_TRUE(row.focus.y >= row.view.y && row.focus.y + row.focus.height <= row.view.y + row.view.height)
        << "a row at " << row.focus.y << '+' << row.focus.height << " in a list at " << row.view.y << '+'
        << row.view.height;
    const std::vector<std::string> met = metWithinTheScreen({"Tab", "Tab", "Tab"}, screen);
    EXPECT_THAT(met, testing::IsSupersetOf({"Edit Note", "Delete"}));
}

INSTANTIATE_TEST_SUITE_P(Screens, NavigationOnScreen,
                         testing::Values(ScreenWithText{1280, 900, 1, 1}, ScreenWithText{1280, 900, 1, 10},
                                         ScreenWithText{1024, 768, 1, 10}, ScreenWithText{1024, 768, 2, 10},
                                         ScreenWithText{800, 600, 1, 10}, ScreenWithText{800, 600, 2, 1},
                                         ScreenWithText{800, 600, 2, 10}),
                         [](const testing::TestParamInfo<ScreenWithText>& screen) { return nameOf(screen.param); });

/// A screen's name in a test's, such as "800x600at2".
std::string nameOfScreen(const testing::TestParamInfo<std::tuple<int, int, int>>& screen) {
    const auto [width, height, scale] = screen.param;
    return std::to_string(width) + 'x' + std::to_string(height) + "at" + std::to_string(scale);
}

INSTANTIATE_TEST_SUITE_P(Screens, SearchOnScreen,
                         testing::Values(std::tuple{1024, 768, 1}, std::tuple{1024, 768, 2}, std::tuple{800, 600, 2}),
                         nameOfScreen);

} // namespace
