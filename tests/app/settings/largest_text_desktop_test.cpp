#include "app/support/desktop_text_size.h"
#include "app/support/keyboard_reader.h"
#include "support/book_builder.h"
#include "support/screen.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

namespace {

using namespace test;

using Screen = test::ScreenWithText;

class LargestText : public KeyboardReaderTest, public testing::WithParamInterface<Screen> {
protected:
    /// On the screen of the parameter, in the text size of the parameter, with a book of one chapter open. False where
    /// the test runs on a screen of its own instead. `onTheDesktop` runs there before the program starts.
    bool readOnTheScreen(const std::function<void()>& onTheDesktop = {}) {
        const auto [width, height, scale, textScale] = GetParam();
        if (!onScreen(width, height, scale))
            return false;
        if (onTheDesktop)
            onTheDesktop();
        // What the program's windows may take, in its pixels.
        screen = {0, 0, width / scale, height / scale};
        const auto book = folder.write(
            "one.epub",
            Epub{.title = "Reading Aloud", .author = "Michael Williamson", .chapters = {"<p>Words of the book.</p>"}}
                .files()
                .zipped());
        openInTextOfSize(book, textScale);
        return true;
    }
    bool inLargeText() const { return std::get<3>(GetParam()) > 1; }

    /// Whether the name comes to stand above its control, which has the focus, and the control to take most of the
    /// sheet's width; or else beside it, on its left.
    void seeNameOfFocus(const std::string& name) {
        std::string wrong;
        const bool placed = eventually(
            [&] {
                const std::optional<RunningApp::FocusInView> focus = placeOfFocus();
                const std::optional<RunningApp::Area> letters = placeOfLetters(name + ':');
                if (!focus || !letters || !focus->name.starts_with(name))
                    return (wrong = "no " + name + " with the focus").empty();
                const RunningApp::Area& control = focus->focus;
                if (inLargeText() && letters->y + letters->height > control.y)
                    wrong = name + " is not above its control";
                else if (inLargeText() && control.width <= focus->view.width / 2)
                    wrong = name + ": the control is " + std::to_string(control.width) + " px wide in a sheet of " +
                            std::to_string(focus->view.width);
                else if (!inLargeText() &&
                         (letters->x + letters->width > control.x || letters->y >= control.y + control.height))
                    wrong = name + " is not beside its control";
                else
                    wrong.clear();
                return wrong.empty();
            },
            std::chrono::seconds(5));
        EXPECT_TRUE(placed) << wrong;
    }

    /// The row that has the focus, named so, as it stands now: the view around the focus, and the letters of its name.
    struct RowInView {
        std::optional<RunningApp::Area> view;
        std::optional<RunningApp::Area> name;
        /// Whether the row's name, its control and a slider's value stand within the view.
        bool whole = false;
        std::string told;
    };
    RowInView focusedRow(const std::string& name) const {
        RowInView row{placeOfViewAroundFocus(), placeOfLetters(name + ':')};
        const std::optional<RunningApp::FocusInView> now = placeOfFocus();
        const std::string value = valueOfFocus();
        const std::optional<RunningApp::Area> valueLetters = value.empty() ? std::nullopt : placeOfLetters(value);
        row.told = name + " at " + where(row.name) + ", its control at " +
                   where(now ? std::optional(now->focus) : std::nullopt) + ", its value " + value + " at " +
                   where(valueLetters) + " in a view at " + where(row.view);
        row.whole = row.view && now && row.view->contains(now->focus) && (!row.name || row.view->contains(*row.name)) &&
                    (value.empty() || (valueLetters && row.view->contains(*valueLetters)));
        return row;
    }
    /// Waits for the focused row to be whole in its view, and fails the test where it does not come to be.
    RowInView seeRowWhole(const std::string& name) {
        RowInView row;
        EXPECT_TRUE(eventually([&] { return (row = focusedRow(name)).whole; }, std::chrono::seconds(5))) << row.told;
        return row;
    }

    /// The height or the width of the window that has the keyboard, in the screen's pixels, without its frame.
    static int heightOfActiveWindow(const std::string& which = "HEIGHT=") {
        const std::string told = outputOf({"xdotool", "getactivewindow", "getwindowgeometry", "--shell"});
        const size_t at = told.find(which);
        return at == std::string::npos ? 0 : std::stoi(told.substr(at + which.size()));
    }
    static int widthOfActiveWindow() { return heightOfActiveWindow("WIDTH="); }

    static std::string where(const std::optional<RunningApp::Area>& area) {
        return area ? std::to_string(area->x) + ',' + std::to_string(area->y) + ' ' + std::to_string(area->width) +
                          'x' + std::to_string(area->height)
                    : std::string("nowhere");
    }

    RunningApp::Area screen;
};

// In text ten times its size on a small screen, side by side a setting's name and its control are wider than the
// screen: the sheet ran off the screen's edge with its Close button, a slider was squeezed to a sliver and the voice's
// name cut short. Each name stands above its control instead, and every control is reached within the screen; in
// ordinary text the names keep beside their controls.
TEST_P(LargestText, TheSettingsSheetsKeepWithinTheScreenWithEachNameAboveItsControl) {
    if (!readOnTheScreen())
        return;
    press("F7");
    seeFocusOn("Text size");
    seeNameOfFocus("Text size");
    std::vector<std::string> met = tabRoundWithin(screen, "Close");
    EXPECT_EQ(met.back(), "Close");
    press("Escape");
    seeNo("Reset to Defaults");

    // The voice's name is shown whole, not cut short to its first letters.
    press("F8");
    seeFocusOn("Speech rate");
    press("Tab");
    seeFocusOn("Voice: ");
    seeNameOfFocus("Voice");
    met = tabRoundWithin(screen, "Close");
    EXPECT_EQ(met.back(), "Close");
}

// At twice the scale on a screen of 1024 by 768 px, in text ten times its size, the sheet's Close button took most of
// its height and left the form a strip in which the focused slider's track was seen, but not its value, which the
// button covered; on one of 800 by 600 px the form had 46 px. The button scrolls with the form where the window is too
// low for both, and the value is in sight with its track, above the button. There, the value below the track, wider
// than the sheet, wrapped, and its last letters stood below the sheet's view: it is drawn whole on one line.
// At twice the scale on a screen of 1280 by 900 px, in text ten times its size, the sheet of a lexicon's pronunciations
// grew past the screen's right edge as a word was typed and as its list was reached, with the list's rows and the
// sheet's title off the screen. The sheet and each control that Tab reaches keep within the screen, with a word typed
// and saved.
TEST_P(LargestText, ThePronunciationsSheetKeepsWithinTheScreenAsAWordIsTypedAndSaved) {
    if (!readOnTheScreen())
        return;
    press("F8");
    seeFocusOn("Speech rate");
    moveTo("New lexicon", "Tab");
    press("Return");
    seeFocusOn("Lexicon name");
    enter("Pets");
    seeFocusOn("Word");
    type("cat");
    settledFocusWithin(screen);
    press("Tab");
    press("Tab");
    seeFocusOn("Say it as");
    enter("tiger");
    settledFocusWithin(screen);
    const std::vector<std::string> met = tabRoundWithin(screen, "cat - tiger");
    EXPECT_EQ(met.back(), "cat - tiger");
    EXPECT_LE(widthOfActiveWindow(), screen.width * std::get<2>(GetParam()));
}

/// On a desktop of its own, where the text size is the first one.
class LargestTextOnItsOwnScreen : public LargestText {};

TEST_P(LargestTextOnItsOwnScreen, AFocusedSlidersValueIsInSightWithItsTrack) {
    if (!readOnTheScreen())
        return;
    press("F7");
    seeFocusOn("Text size");
    std::string wrong;
    const bool seen = eventually(
        [&] {
            const std::optional<RunningApp::FocusInView> focus = placeOfFocus();
            const std::optional<RunningApp::Area> value = placeOfLetters("130%");
            const std::optional<RunningApp::Area> close = placeOfButton("Close");
            if (!focus || !value || !focus->name.starts_with("Text size"))
                return (wrong = "no value beside the focused slider").empty();
            const RunningApp::Area sheet = focus->view.within(screen);
            const auto where = [](const RunningApp::Area& area) {
                return std::to_string(area.y) + '+' + std::to_string(area.height);
            };
            wrong = "the value at " + where(*value) + ", the track at " + where(focus->focus) + ", Close at " +
                    (close ? where(*close) : "none") + " in a sheet at " + where(sheet);
            // A button that is not shown has scrolled with the form; one that is stands below the value or beside it.
            const bool clear = !close || value->y + value->height <= close->y || value->x + value->width <= close->x ||
                               close->x + close->width <= value->x;
            return sheet.contains(*value) && sheet.contains(focus->focus) && clear;
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(seen) << wrong;
}

// At 800 by 600 px in text ten times its size, the focused text size's row showed only its slider's track: its name
// had scrolled away above, and the value "1000%" was cut. Each focused row of both settings sheets shows its name,
// its control and a slider's value within the sheet's view, which scrolls to the whole row. At twice the scale there,
// the lower half of the window left the view too low for a slider's row even with its words drawn at their smallest,
// and the name stood above the view: the sheet takes as much more of the window as the row needs. At twice the scale
// in text of the usual size, a view two lines high drew the text size's name and value a few pixels high: each row
// keeps its words' size there, with the sheet as high as the row needs.
/// On a desktop of its own, where the text size is the first one.
class LargestTextRows : public LargestText {};

TEST_P(LargestTextRows, EachFocusedRowShowsItsNameItsControlAndItsValue) {
    if (!readOnTheScreen())
        return;
    for (const auto& [key, first, least] : {std::tuple{"F7", "Text size", 8}, {"F8", "Speech rate", 4}}) {
        press(key);
        seeFocusOn(first);
        // The widest value of all.
        if (std::string(key) == "F7")
            press("End");
        int named = 0;
        for (int control = 0; control < 30; ++control) {
            const RunningApp::FocusInView focus = settledFocus();
            if (focus.name == "Close")
                break;
            // A field's name is followed by its choice; a button of its own has no name beside it.
            const std::string name = focus.name.substr(0, focus.name.find(": "));
            const RowInView row = seeRowWhole(name);
            // In text of the usual size a row's words keep it, as the Close button's title does.
            if (const std::optional<RunningApp::Area> close = placeOfLetters("Close"); close && !inLargeText()) {
                const std::string value = valueOfFocus();
                const std::optional<RunningApp::Area> valueLetters =
                    value.empty() ? std::nullopt : placeOfLetters(value);
                for (const std::optional<RunningApp::Area>& words : {row.name, valueLetters})
                    EXPECT_TRUE(!words || words->height + 1 >= close->height)
                        << row.told << ", the Close button's title " << close->height << " px high";
            }
            named += placeOfLetters(name + ':').has_value();
            press("Tab");
        }
        EXPECT_GE(named, least) << key;
        press("Escape");
        seeNo("Reset to Defaults");
    }
}

/// On a small screen in the largest text, at each scale.
class LargestTextWords : public LargestText {};

// In text ten times its size on a screen of 1024 by 768 px, the voice settings' pitch read "100" above "%", a word
// broken within itself, which reads as two: each fitting of a settings sheet's words to its height drew them at a size
// of its own, and undid the smaller size at which the window had drawn them to keep them whole. Every word of every
// settings sheet and list that it opens, each as the focus comes to a control, stands whole where a quarter of the
// size it is drawn at would let it, at either scale on screens of 800 by 600 and 1024 by 768 px.
TEST_P(LargestTextWords, EverySettingsSheetKeepsItsWordsWhole) {
    if (!readOnTheScreen())
        return;
    // Each control of the sheet in turn, as it fits the row with the focus to its view, until `last`.
    std::vector<std::string> broken;
    const auto seeWordsWhole = [&](const std::string& sheet, const std::string& last) {
        for (int control = 0; control < 30; ++control) {
            const RunningApp::FocusInView focus = settledFocus();
            EXPECT_TRUE(eventually([&] { return (broken = wordsBrokenWithin(4 * screen.width)).empty(); },
                                   std::chrono::seconds(5)))
                << sheet << ", at " << focus.name << ": " << testing::PrintToString(broken);
            if (focus.name.starts_with(last))
                return;
            press("Tab");
        }
        ADD_FAILURE() << sheet << ": no " << last;
    };
    const auto closeSheet = [&](const std::string& shown) {
        press("Escape");
        seeNo(shown);
    };
    const auto openFromAudioSettings = [&](const std::string& button) {
        press("F8");
        seeFocusOn("Speech rate");
        moveTo(button, "Tab");
        press("Return");
    };
    press("F7");
    seeFocusOn("Text size");
    seeWordsWhole("Text Settings", "Close");
    moveTo("Font", "shift+Tab");
    press("Return");
    see("Arial");
    seeWordsWhole("the fonts", "Default font");
    // The font chosen as it was.
    press("Return");
    seeFocusOn("Font");
    moveTo("Background colour", "Tab");
    press("Return");
    see("Custom colour");
    seeWordsWhole("Background colour", "Back");
    moveTo("Custom colour", "Up");
    press("Return");
    seeWordsWhole("a custom colour", "Cancel");
    closeSheet("Cancel");
    closeSheet("Custom colour");
    closeSheet("Reset to Defaults");

    press("F8");
    seeFocusOn("Speech rate");
    seeWordsWhole("Audio Settings", "Close");
    closeSheet("Reset to Defaults");
    for (const auto& [button, first] :
         {std::pair{"What to Read Aloud", "Read images"}, std::pair{"Voice Settings", "Pitch"}}) {
        openFromAudioSettings(button);
        seeFocusOn(first);
        seeWordsWhole(button, "Back");
        closeSheet(first);
        closeSheet("Reset to Defaults");
    }
    openFromAudioSettings("New lexicon");
    seeFocusOn("Lexicon name");
    seeWordsWhole("the new lexicon's name", "Add");
    moveTo("Lexicon name", "Tab");
    enter("Pets");
    seeFocusOn("Word");
    type("cat");
    seeWordsWhole("the lexicon Pets", "Close");
}

INSTANTIATE_TEST_SUITE_P(Screens, LargestTextWords,
                         testing::Values(Screen{800, 600, 2, 10}, Screen{1024, 768, 2, 10}, Screen{800, 600, 1, 10},
                                         Screen{1024, 768, 1, 10}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

/// On a screen of its size, in a window made smaller and larger again.
class LargestTextInAResizedWindow : public LargestText {};

// In text ten times its size, a settings sheet opened in a window of 800 by 600 px draws its rows' words smaller to fit
// the view; made as large as the screen, the window left the sheet as low and its words as small. The sheet and its
// words follow the window's size both ways, as they are in a sheet opened at each size. At twice the scale on a
// screen of 1024 by 768 px, the audio settings kept the size that they opened at, over the whole of a window made
// smaller.
TEST_P(LargestTextInAResizedWindow, TheSettingsSheetFollowsTheWindowsSizeBothWays) {
    if (!readOnTheScreen())
        return;
    std::string window = outputOf({"xdotool", "getactivewindow"});
    window.erase(window.find_last_not_of('\n') + 1);
    const auto resize = [&](int width, int height) {
        outputOf({"xdotool", "windowsize", window, std::to_string(width), std::to_string(height)});
    };
    const int scale = std::get<2>(GetParam());
    const int wide = std::get<0>(GetParam()) - 20 * scale;
    const int high = std::get<1>(GetParam()) - 60 * scale;
    const auto settled = [] { eventually([] { return false; }, std::chrono::seconds(1)); };
    // Each sheet takes as much of the window as it would if it opened now: the text settings its lower half, at its
    // foot, and the audio settings three quarters of it, where the sheet stands. In the largest text, the Close button
    // of the audio settings may stay within their form once a smaller window has put it there.
    for (const auto& [key, first, keepsToTheFoot] :
         {std::tuple{"F7", "Text size", true}, std::tuple{"F8", "Speech rate", false}}) {
        // The focused row, and the sheet's height, as the sheet opens in a window of each size.
        const auto opened = [&](int width, int height) {
            resize(width, height);
            settled();
            press(key);
            seeFocusOn(first);
            const RowInView row = seeRowWhole(first);
            settled();
            const int sheet = heightOfActiveWindow();
            press("Escape");
            seeNo("Close");
            return std::pair{row, sheet};
        };
        // Larger first, where the window manager may move the window to fit the screen, and so that both sheets stand
        // over the window where it stays.
        const auto [large, largeSheet] = opened(wide, high);
        const auto [small, smallSheet] = opened(800, 600);
        ASSERT_TRUE(small.view && small.name && large.view && large.name) << key;
        EXPECT_TRUE(small.name->height < large.name->height || smallSheet < largeSheet)
            << key << ": " << small.told << " in the smaller window, " << large.told << " in the larger";

        // To the pixel or two that a frame's size may take.
        const auto becomes = [&](const RowInView& opening, int openingSheet, const std::string& what) {
            RowInView row;
            int sheet = 0;
            const auto near = [&](int at, int wanted) { return std::abs(at - wanted) <= 2 * scale; };
            EXPECT_TRUE(eventually(
                [&] {
                    row = focusedRow(first);
                    sheet = heightOfActiveWindow();
                    return row.whole && row.view && row.name && near(row.name->height, opening.name->height) &&
                           near(row.view->width, opening.view->width) && near(sheet, openingSheet) &&
                           (!keepsToTheFoot ||
                            (near(row.view->y, opening.view->y) && near(row.view->height, opening.view->height)));
                },
                std::chrono::seconds(10)))
                << key << " in the window " << what << ": " << row.told << " in a sheet " << sheet
                << " px high; as the sheet opens in that window, " << opening.told << " in a sheet " << openingSheet
                << " px high";
        };
        press(key);
        seeFocusOn(first);
        resize(wide, high);
        becomes(large, largeSheet, "made larger");
        resize(800, 600);
        becomes(small, smallSheet, "made smaller again");
        press("Escape");
        seeNo("Close");
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LargestTextInAResizedWindow,
                         testing::Values(Screen{1280, 900, 1, 10}, Screen{1280, 900, 2, 10}, Screen{1024, 768, 2, 1},
                                         Screen{1024, 768, 2, 10}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

/// In a window that fills a small screen at twice the scale.
class SettingsInASmallWindow : public LargestText {};

// At twice the scale on screens of 1024 by 768 and 800 by 600 px, the audio settings covered the whole of the reader's
// window, as high as it and higher: their view alone took three quarters of the window, and the Close button more.
// They keep to three quarters of the window, frame and all, as their sheets do in ordinary text, and so in very large
// text: there the voice settings' sample sentence, taken at its own size, made the sheet as high as all of its lines,
// over most of the window; its words are drawn smaller to fit, as a name's are. Each focused row is whole in sight,
// and each control that Tab reaches is within the screen.
TEST_P(SettingsInASmallWindow, EachAudioSettingsSheetKeepsToItsShareOfTheWindow) {
    if (!readOnTheScreen())
        return;
    const int window = heightOfActiveWindow();
    const auto keepsToItsShare = [&](const std::string& sheet) {
        int height = 0;
        EXPECT_TRUE(
            eventually([&] { return (height = heightOfActiveWindow()) <= window * 3 / 4; }, std::chrono::seconds(5)))
            << sheet << " is " << height << " px high over a window of " << window;
    };
    press("F8");
    seeFocusOn("Speech rate");
    seeRowWhole("Speech rate");
    keepsToItsShare("Audio Settings");
    for (const auto& [button, first] : {std::pair{"Voice Settings", "Pitch"}, {"What to Read Aloud", "Read images"}}) {
        moveTo(button, "Tab");
        press("Return");
        seeFocusOn(first);
        seeRowWhole(first);
        keepsToItsShare(button);
        EXPECT_EQ(tabRoundWithin(screen, "Back").back(), "Back") << button;
        press("Escape");
        seeFocusOn(button);
    }
    EXPECT_EQ(tabRoundWithin(screen, "Close").back(), "Close");
}

INSTANTIATE_TEST_SUITE_P(Screens, SettingsInASmallWindow,
                         testing::Values(Screen{800, 600, 2, 1}, Screen{800, 600, 2, 10}, Screen{1024, 768, 2, 1},
                                         Screen{1024, 768, 2, 10}, Screen{1280, 900, 2, 10}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

/// In ordinary text at first, which the reader makes ten times as large with a sheet open.
class SettingsAsTheDesktopsTextGrows : public LargestText {};

// The reader makes the desktop's text larger with a settings sheet open: the sheet is fitted to the new text as it
// is to the text that it opens in, each name above its control, the focused row whole in sight and every control
// within the screen. Made smaller again, the text left the sheet as wide as it had grown: the sheet takes the size
// that it opens at in that text again.
TEST_P(SettingsAsTheDesktopsTextGrows, AnOpenSheetIsFittedToTheNewText) {
    std::optional<DesktopTextSize> textSize;
    if (!readOnTheScreen([&] { textSize.emplace(); }))
        return;
    ASSERT_TRUE(textSize->managing());
    for (const auto& [key, first] : {std::pair{"F7", "Text size"}, {"F8", "Speech rate"}}) {
        textSize->scaleBy(1);
        press(key);
        seeFocusOn(first);
        const RowInView usual = seeRowWhole(first);
        eventually([] { return false; }, std::chrono::seconds(1));
        const int usualWidth = widthOfActiveWindow();
        const int usualHeight = heightOfActiveWindow();
        textSize->scaleBy(10);
        RowInView larger;
        EXPECT_TRUE(eventually(
            [&] {
                larger = focusedRow(first);
                const std::optional<RunningApp::FocusInView> focus = placeOfFocus();
                return larger.whole && larger.name && usual.name && focus &&
                       larger.name->height > 2 * usual.name->height &&
                       larger.name->y + larger.name->height <= focus->focus.y;
            },
            std::chrono::seconds(10)))
            << key << ": " << larger.told << "; in the usual text " << usual.told;
        EXPECT_EQ(tabRoundWithin(screen, "Close").back(), "Close") << key;
        // As wide to the pixel or two that a frame's size may take, and as high to a line: the sheet that opens in a
        // form that just scrolls may come to show the whole form.
        textSize->scaleBy(1);
        const int line = usual.name ? usual.name->height : 2;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(eventually(
            [&] {
                width = widthOfActiveWindow();
                height = heightOfActiveWindow();
                return std::abs(width - usualWidth) <= 2 && std::abs(height - usualHeight) <= line;
            },
            std::chrono::seconds(10)))
            << key << " in the usual text again: " << width << 'x' << height << ", as it opened " << usualWidth << 'x'
            << usualHeight;
        press("Escape");
        seeNo("Close");
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SettingsAsTheDesktopsTextGrows,
                         testing::Values(Screen{800, 600, 1, 1}, Screen{1024, 768, 1, 1}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

/// A screen of 400 px in the program's pixels.
class LargestTextAtTwiceTheScale : public LargestText {};

// At twice the scale on a screen of 800 by 600 px, the program has 400 by 300 px: a setting's value, "130%", and the
// Close button's title were each as wide as that, and the sheet ran off the screen's edge. The value is drawn smaller
// and the title is cut short instead, and every control that Tab reaches, with the sheet, is within the screen.
TEST_P(LargestTextAtTwiceTheScale, TheTextSettingsSheetKeepsWithinTheScreen) {
    if (!readOnTheScreen())
        return;
    press("F7");
    seeFocusOn("Text size");
    // The text size's value as it is at first, whole within the screen's width.
    std::optional<RunningApp::Area> value;
    EXPECT_TRUE(eventually([&] { return (value = placeOfLetters("130%")).has_value(); }, std::chrono::seconds(5)));
    if (value) {
        EXPECT_LE(value->x + value->width, screen.width)
            << "130% at " << value->x << ", " << value->width << " px wide";
    }
    const std::vector<std::string> met = tabRoundWithin(screen, "Close");
    EXPECT_EQ(met.back(), "Close");
}

INSTANTIATE_TEST_SUITE_P(Screens, LargestTextAtTwiceTheScale, testing::Values(Screen{800, 600, 2, 10}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

INSTANTIATE_TEST_SUITE_P(Screens, LargestText,
                         testing::Values(Screen{1280, 900, 1, 10}, Screen{1024, 768, 1, 10}, Screen{800, 600, 1, 10},
                                         Screen{1280, 900, 2, 10}, Screen{1024, 768, 2, 10}, Screen{1024, 768, 1, 1}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

INSTANTIATE_TEST_SUITE_P(Screens, LargestTextRows,
                         testing::Values(Screen{1024, 768, 1, 10}, Screen{800, 600, 1, 10}, Screen{1280, 900, 2, 10},
                                         Screen{1024, 768, 2, 10}, Screen{800, 600, 2, 10}, Screen{1024, 768, 1, 1},
                                         Screen{1024, 768, 2, 1}, Screen{800, 600, 2, 1}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

// Each on a desktop of its own.
INSTANTIATE_TEST_SUITE_P(Screens, LargestTextOnItsOwnScreen,
                         testing::Values(Screen{1024, 768, 1, 10}, Screen{800, 600, 1, 10}, Screen{1280, 900, 2, 10},
                                         Screen{1024, 768, 2, 10}, Screen{800, 600, 2, 10}, Screen{1024, 768, 1, 1}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

} // namespace
