#include "account/data_service.h"
#include "app/settings/open_book.h"
#include "app/support/focus_mark.h"
#include "app/support/running_app.h"
#include "platform/key_value_store.h"
#include "settings/colour_pickers.h"
#include "settings/routes.h"
#include "settings/text_settings_model.h"
#include "shell/router.h"
#include "support/book_builder.h"
#include "support/screen.h"

#include <datasync/reader_settings.h>
#include <gmock/gmock.h>
#include <gtkmm/listbox.h>
#include <gtkmm/notebook.h>
#include <gtkmm/scale.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/switch.h>
#include <gtkmm/treeview.h>
#include <ust/meta.h>
#include <ust/navigation.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace lq {
namespace {

using test::eventually;
class TextSettingsScreen : public OpenBook {
protected:
    /// Every control of the sheet, sliders and switches among them, marks the keyboard's focus at 3:1,
    /// measured from the screen, also where the sheet scrolls it to its edge.
    void everyControlMarksItsFocusAtThreeToOne();
};

const std::string paragraph = "getComputedStyle(document.querySelector('p'))";
const std::string page = "getComputedStyle(document.documentElement)";
const std::string word = "$.reader.currentWordElement?.[0]";
const std::string lineSpacing =
    "Math.round(100 * parseFloat(" + paragraph + ".lineHeight) / parseFloat(" + paragraph + ".fontSize))";

TEST_F(TextSettingsScreen, EverySettingReachesThePageAndResets) {
    openText();
    openTextSettings();
    const std::pair<const char*, double> moves[] = {
        {"Text size", 200}, {"Margins", 20}, {"Line spacing", 125}, {"Letter spacing", 3}};
    for (const auto& [slider, value] : moves)
        slide(slider, value);
    pick("Font", "OpenDyslexic");
    EXPECT_TRUE(pageGives(paragraph + ".fontSize", "32px"));
    EXPECT_TRUE(pageGives("document.querySelector('p').getBoundingClientRect().left > innerWidth * 0.15", "true"));
    EXPECT_TRUE(pageGives(lineSpacing, "125"));
    EXPECT_TRUE(pageGives("parseFloat(" + paragraph + ".letterSpacing) >= 3", "true"));
    EXPECT_TRUE(pageGives(paragraph + ".fontFamily.includes('OpenDyslexic')", "true"));

    pick("Focus lines", "3 lines");
    slide("Line spacing", 150);
    EXPECT_EQ(valueOf("Line spacing"), 200);
    EXPECT_TRUE(pageGives(lineSpacing, "200"));

    // Before any choice: the default theme, and a highlight outside the palette named by the nearest colour in it.
    EXPECT_TRUE(offers("Theme: Default"));
    EXPECT_TRUE(offers("Word highlight colour: Dark orange"));
    for (const auto& [theme, background] : {std::pair{"Default", "255, 255, 255"},
                                            {"Sepia", "250, 244, 232"},
                                            {"Grey", "244, 244, 240"},
                                            {"Night", "87, 87, 87"},
                                            {"High contrast", "0, 0, 0"}}) {
        press("Theme");
        Gtk::Window& list = LQRouter::instance().frontWindow();
        press(theme);
        // The list no longer covers the page, which shows the change.
        EXPECT_NE(&LQRouter::instance().frontWindow(), &list);
        EXPECT_TRUE(offers("Theme: " + std::string(theme)));
        // The default theme is the colours before any choice.
        if (std::string_view(theme) == "Default") {
            EXPECT_TRUE(offers("Word highlight colour: Dark orange"));
        }
        const std::string colour = "rgb(" + std::string(background) + ')';
        EXPECT_TRUE(pageGives(page + ".backgroundColor", colour));
        // Around the page and while the next one loads as well.
        EXPECT_EQ(viewBackground(), colour) << theme;
    }
    EXPECT_TRUE(offers("Text colour: White"));
    press("Text colour");
    Gtk::Window& colours = LQRouter::instance().frontWindow();
    press("Yellow");
    // The list closes on the choice, and the keys go back to the field that opened it, which says the colour.
    EXPECT_FALSE(colours.is_visible());
    EXPECT_TRUE(offers("Text colour: Yellow"));
    EXPECT_TRUE(pageGives(paragraph + ".color", "rgb(255, 255, 0)"));
    EXPECT_TRUE(offers("Theme: Custom"));

    press("Reset");
    EXPECT_EQ(valueOf("Text size"), 130);
    EXPECT_TRUE(offers("Font: Default font") && offers("Focus lines: Off"));
    EXPECT_TRUE(pageGives(lineSpacing, "150"));
    EXPECT_TRUE(pageGives(page + ".backgroundColor + " + paragraph + ".color", "rgb(255, 255, 255)rgb(0, 0, 0)"));
    EXPECT_EQ(viewBackground(), "rgb(255, 255, 255)");
}

TEST_F(TextSettingsScreen, AListRowIsSelectedBeforeItTakesTheFocusAndSaysSo) {
    openText();
    openTextSettings();
    press("Theme");
    Gtk::Window& sheet = LQRouter::instance().frontWindow();
    ASSERT_TRUE(eventually([&] { return sheet.has_toplevel_focus(); }));
    auto* list = dynamic_cast<Gtk::ListBox*>(sheet.get_focus()->get_parent());
    ASSERT_TRUE(list);
    AtkStateSet* states = atk_object_ref_state_set(sheet.get_focus()->get_accessible()->gobj());
    EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_SELECTED));
    g_object_unref(states);

    // What the screen reader hears, row by row. The rows outlive the test, for the sheet goes only once it is closed.
    std::vector<std::string> heard;
    const sigc::trackable listening;
    const auto rows = list->get_children();
    for (std::size_t index = 0; index < rows.size(); ++index)
        rows[index]->get_accessible()->signal_state_change().connect(sigc::track_obj(
            [&heard, index](const Glib::ustring& state, bool on) {
                if (state == "selected" || state == "focused")
                    heard.push_back(std::to_string(index) + ' ' + state.raw() + (on ? " on" : " off"));
            },
            listening));
    test::outputOf({"xdotool", "key", "Down"});
    ASSERT_TRUE(eventually([&] { return sheet.get_focus() == rows[1]; }));
    EXPECT_THAT(heard, testing::IsSupersetOf({"0 selected off", "1 selected on", "1 focused on"}));
    const auto at = [&](const std::string& event) { return std::ranges::find(heard, event) - heard.begin(); };
    EXPECT_LT(at("1 selected on"), at("1 focused on"));

    // Tab leaves the list for the button below it, and comes back to the row.
    test::outputOf({"xdotool", "key", "Tab"});
    EXPECT_TRUE(eventually([&] { return dynamic_cast<Gtk::Button*>(sheet.get_focus()) != nullptr; }));
    test::outputOf({"xdotool", "key", "shift+Tab"});
    EXPECT_TRUE(eventually([&] { return sheet.get_focus() == rows[1]; }));
}

TEST_F(TextSettingsScreen, AltTextCentringAndFocusLinesReachThePage) {
    std::string paragraphs = "<p><img src='kite.png' alt='A red kite'/></p>";
    for (int number = 1; number <= 40; ++number)
        paragraphs += "<p>Paragraph " + std::to_string(number) + " goes on.</p>";
    const test::TempFolder folder;
    // An id that no other test reads, so that the book opens at its start.
    open({.id = "kite",
          .title = "Long",
          .locations = {{"application/epub+zip",
                         folder.write("long.epub", test::Epub{.chapters = {paragraphs}}.files().zipped()), true}}});
    ASSERT_TRUE(pageGives("document.body.textContent.includes('Paragraph 40')", "true"));
    openTextSettings();

    const std::string altText = "getComputedStyle(document.querySelector('.alttext')).display";
    EXPECT_TRUE(pageGives(altText, "none"));
    press("Show image descriptions");
    EXPECT_TRUE(pageGives(altText, "block"));

    for (int step = 0; step < 20; ++step)
        ust_reader_navigation_nextOfMode(nav_Paragraph);
    ASSERT_TRUE(pageGives(word + "?.textContent", "Paragraph"));
    const std::string offCentre = "Math.round(middleOf(" + word + ") - scrollY - innerHeight / 2)";
    const std::string nearTop = "Math.round(" + word + ".getBoundingClientRect().top) <= 40";
    EXPECT_TRUE(pageGives(nearTop, "true"));
    press("Keep spoken word centred");
    EXPECT_TRUE(pageGives("Math.abs(" + offCentre + ") < 6", "true"));
    // Without centring, the page stays still while the word is in view.
    press("Keep spoken word centred");
    ust_reader_navigation_nextOfMode(nav_Paragraph);
    EXPECT_TRUE(pageGives(word + ".parentElement.textContent", "Paragraph 21 goes on."));
    EXPECT_TRUE(pageGives(offCentre + " > 20", "true"));

    // Above the least spacing that focus lines need, the band is three of the lines as they are.
    slide("Line spacing", 300);
    pick("Focus lines", "3 lines");
    EXPECT_EQ(valueOf("Line spacing"), 300);
    EXPECT_TRUE(pageGives("Math.round(($('.overlay.bottom').offset().top - $('.overlay.top').height()) / "
                          "parseFloat(getComputedStyle(" +
                              word + ").lineHeight))",
                          "3"));
    EXPECT_TRUE(pageGives("Math.abs(" + offCentre + ") < 6", "true"));

    press("Reset");
    EXPECT_TRUE(pageGives(altText + " + $('.overlay:visible').length", "none0"));
}

TEST_F(TextSettingsScreen, ACustomColourCountsOnlyWhenSaved) {
    openText();
    openTextSettings();
    press("Background colour");
    const auto mixOnTheSpectrum = [this] {
        press("Custom colour");
        GdkEventKey key{.type = GDK_KEY_PRESS, .keyval = GDK_KEY_Down};
        gboolean handled = false;
        for (int step = 0; step < 8; ++step)
            g_signal_emit_by_name(control("Hue").gobj(), "key-press-event", &key, &handled);
    };
    mixOnTheSpectrum();
    press("Cancel");
    EXPECT_EQ(datasync_lq_settings_getBackgroundColor(), 0xFFFFFF);
    mixOnTheSpectrum();
    press("Save");
    EXPECT_TRUE(pageGives(page + ".backgroundColor", "rgb(0, 255, 0)"));
    EXPECT_EQ(viewBackground(), "rgb(0, 255, 0)");

    std::vector<int> saved;
    for (const char* answer : {"Cancel", "Save"}) {
        Sheet::present(std::make_unique<LQColorPickerSlidersVC>(
            Colour::fromRgb(0x102030), [&](const Colour& colour) { saved.push_back(colour.rgb()); }));
        slide("Red", 300);
        slide("Blue", 0x44);
        press(answer);
    }
    EXPECT_EQ(saved, std::vector{0xFF2044});
}

TEST_F(TextSettingsScreen, RowsFollowTheTypeOfBook) {
    ReaderSettings bridge;
    for (const auto& [type, altText, focusLines, colours] : {std::tuple{bookType_complexTextOnly, true, true, 6},
                                                             {bookType_textAndAudio, false, false, 6},
                                                             {bookType_textAndAudioWordSync, false, true, 4}}) {
        const LQTextSettingsViewModel model(bridge, type);
        EXPECT_EQ(model.offersAltText(), altText) << type;
        EXPECT_EQ(model.offersFocusLines(), focusLines) << type;
        EXPECT_EQ(std::ssize(model.colourRows()), colours) << type;
    }
}

/// Where the widget stands on the screen.
test::RunningApp::Area screenAreaOf(Gtk::Widget& widget) {
    int x = 0;
    int y = 0;
    widget.get_window()->get_origin(x, y);
    const Gtk::Allocation box = widget.get_allocation();
    if (!widget.get_has_window()) {
        x += box.get_x();
        y += box.get_y();
    }
    return {x, y, box.get_width(), box.get_height()};
}

void settle() {
    eventually([] { return false; }, std::chrono::milliseconds(400));
}

/// Whether the area changes by 3:1 as the window's focus goes from the widget to nothing, as a mark of the focus must;
/// measured with the focus nowhere else, so that a neighbour's mark changes nothing. The focus goes back afterwards.
bool marksItsFocusIn(Gtk::Window& window, Gtk::Widget& focus, const test::RunningApp::Area& area) {
    settle();
    const auto focused = test::pixelsOf(test::around(area));
    window.unset_focus();
    settle();
    const bool marked = test::marksItsFocus(test::pixelsOf(test::around(area)), focused, area);
    focus.grab_focus();
    settle();
    return marked;
}

/// Whether a switch's focus ring, which reaches this far beyond the switch, lies within the list that scrolls it into
/// view. The theme's faint shadows may reach past it.
constexpr int switchRingReach = 4;

bool ringIsWithinItsList(Gtk::Widget& control) {
    auto* const list = dynamic_cast<Gtk::ScrolledWindow*>(control.get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
    if (!list)
        return true;
    const Gtk::Border margin = control.get_style_context()->get_margin(control.get_state_flags());
    const int reach = switchRingReach;
    int x = 0;
    int y = 0;
    return control.translate_coordinates(*list, margin.get_left() - reach, margin.get_top() - reach, x, y) && x >= 0 &&
           y >= 0 &&
           x + control.get_allocated_width() - margin.get_left() - margin.get_right() + 2 * reach <=
               list->get_allocated_width() &&
           y + control.get_allocated_height() - margin.get_top() - margin.get_bottom() + 2 * reach <=
               list->get_allocated_height();
}

TEST_F(TextSettingsScreen, EveryControlMarksItsFocusAtThreeToOne) {
    everyControlMarksItsFocusAtThreeToOne();
}

// On a small screen at twice the scale the sheet shows a few rows at a time, and each control comes to its edge.
TEST_F(TextSettingsScreen, EveryControlMarksItsFocusAtThreeToOneOnASmallScreenAtTwiceTheScale) {
    if (test::onScreen(1024, 768, 2))
        everyControlMarksItsFocusAtThreeToOne();
}

void TextSettingsScreen::everyControlMarksItsFocusAtThreeToOne() {
    openText();
    openTextSettings();
    Gtk::Window& sheet = LQRouter::instance().frontWindow();
    ASSERT_TRUE(eventually([&] { return sheet.has_toplevel_focus() && sheet.get_focus(); }));
    std::vector<std::string> unmarked;
    std::vector<Gtk::Widget*> seen;
    bool slider = false;
    bool toggle = false;
    test::outputOf({"xdotool", "key", "Tab"});
    for (int step = 0; step < 60; ++step) {
        settle();
        Gtk::Widget* focus = sheet.get_focus();
        if (!focus || std::ranges::count(seen, focus) > 0)
            break;
        seen.push_back(focus);
        slider |= dynamic_cast<Gtk::Scale*>(focus) != nullptr;
        toggle |= dynamic_cast<Gtk::Switch*>(focus) != nullptr;
        // A switch's ring lies outside it, where the sheet's edge would cut it off.
        const bool ringCut = dynamic_cast<Gtk::Switch*>(focus) && !ringIsWithinItsList(*focus);
        if (!marksItsFocusIn(sheet, *focus, screenAreaOf(*focus)) || ringCut)
            unmarked.push_back(focus->get_accessible()->get_name());
        test::outputOf({"xdotool", "key", "Tab"});
        ASSERT_TRUE(eventually([&] { return sheet.get_focus() != focus; }));
    }
    EXPECT_TRUE(slider && toggle) << "sliders and switches";
    EXPECT_THAT(unmarked, testing::IsEmpty());

    // A row of a list that the sheet opens.
    press("Font");
    Gtk::Window& fonts = LQRouter::instance().frontWindow();
    Gtk::ListBoxRow* row = nullptr;
    ASSERT_TRUE(eventually([&] { return (row = dynamic_cast<Gtk::ListBoxRow*>(fonts.get_focus())) != nullptr; }));
    test::outputOf({"xdotool", "key", "Down"});
    ASSERT_TRUE(
        eventually([&] { return fonts.get_focus() != row && dynamic_cast<Gtk::ListBoxRow*>(fonts.get_focus()); }));
    row = dynamic_cast<Gtk::ListBoxRow*>(fonts.get_focus());
    EXPECT_TRUE(marksItsFocusIn(fonts, *row, screenAreaOf(*row))) << row->get_accessible()->get_name();
}

// The row under the cursor of a table, such as the headings of a book, is marked where the table has the focus.
TEST_F(TextSettingsScreen, TheCursorsRowOfATableMarksItsFocusAtThreeToOne) {
    openText();
    test::outputOf({"xdotool", "key", "alt+h"});
    Gtk::TreeView* table = nullptr;
    ASSERT_TRUE(eventually([&] {
        return (table = dynamic_cast<Gtk::TreeView*>(LQRouter::instance().frontWindow().get_focus())) != nullptr;
    }));
    Gtk::TreePath path;
    Gtk::TreeViewColumn* column = nullptr;
    ASSERT_TRUE(eventually([&] {
        table->get_cursor(path, column);
        return !path.empty();
    }));
    Gdk::Rectangle cell;
    table->get_background_area(path, *table->get_column(0), cell);
    int x = 0;
    int y = 0;
    table->convert_bin_window_to_widget_coords(0, cell.get_y(), x, y);
    int originX = 0;
    int originY = 0;
    table->get_window()->get_origin(originX, originY);
    const test::RunningApp::Area row{originX, originY + y, table->get_allocated_width(), cell.get_height()};
    EXPECT_TRUE(marksItsFocusIn(LQRouter::instance().frontWindow(), *table, row));
}

// The tab of Book Navigation that has the focus is marked, where the toolkit's own mark is a faint dotted line.
TEST_F(TextSettingsScreen, TheTabWithTheFocusMarksItAtThreeToOne) {
    openText();
    test::outputOf({"xdotool", "key", "alt+h"});
    Gtk::Notebook* tabs = nullptr;
    ASSERT_TRUE(eventually([&] {
        Gtk::Widget* focus = LQRouter::instance().frontWindow().get_focus();
        return focus && (tabs = dynamic_cast<Gtk::Notebook*>(focus->get_ancestor(GTK_TYPE_NOTEBOOK))) != nullptr;
    }));
    Gtk::Window& sheet = LQRouter::instance().frontWindow();
    test::outputOf({"xdotool", "key", "shift+Tab"});
    ASSERT_TRUE(eventually([&] { return sheet.get_focus() == tabs; }));
    Gtk::Widget* label = tabs->get_tab_label(*tabs->get_nth_page(tabs->get_current_page()));
    ASSERT_NE(label, nullptr);
    // The mark lies round the tab, which is larger than its label, in the row of tabs: a ring at least as long as one
    // round the label.
    const test::RunningApp::Area tab = screenAreaOf(*label);
    const test::RunningApp::Area notebook = screenAreaOf(*tabs);
    const test::RunningApp::Area row{notebook.x, notebook.y, notebook.width, tab.y - notebook.y + 2 * tab.height};
    settle();
    const auto focused = test::pixelsOf(row);
    sheet.unset_focus();
    settle();
    EXPECT_TRUE(test::marksItsFocus(test::pixelsOf(row), focused, tab));
}

/// A box on the screen, in the desktop's coordinates.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool meets(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << box.left << ',' << box.top << '-' << box.right << ',' << box.bottom;
}

Box frameOf(Gtk::Window& window) {
    GdkRectangle framed{};
    gdk_window_get_frame_extents(window.get_window()->gobj(), &framed);
    return {framed.x, framed.y, framed.x + framed.width, framed.y + framed.height};
}

Box placeOf(Gtk::Widget& widget) {
    int x = 0;
    int y = 0;
    widget.get_window()->get_origin(x, y);
    const Gtk::Allocation area = widget.get_allocation();
    if (!widget.get_has_window()) {
        x += area.get_x();
        y += area.get_y();
    }
    return {x, y, x + area.get_width(), y + area.get_height()};
}

/// What the screen shows at this point, as the page says a colour.
std::string shownAt(int x, int y) {
    const Glib::RefPtr<Gdk::Pixbuf> shot = Gdk::Pixbuf::create(Gdk::Window::get_default_root_window(), x, y, 1, 1);
    const guint8* pixel = shot->get_pixels();
    return "rgb(" + std::to_string(pixel[0]) + ", " + std::to_string(pixel[1]) + ", " + std::to_string(pixel[2]) + ')';
}

class TextSettingsBesideThePage : public OpenBook, public testing::WithParamInterface<test::ScreenWithText> {
protected:
    /// Whether the sentence being read is on the screen, not under the sheet: all of it, or where it is taller than
    /// the page's view its first line, or the start of that line where the line is taller still. The box is measured
    /// as the page lays it out, and its colour as the screen shows it.
    testing::AssertionResult litSentenceIsInSight() {
        const Box page = placeOf(pageView());
        const Box sheet = frameOf(LQRouter::instance().frontWindow());
        if (page.meets(sheet))
            return testing::AssertionFailure() << "the page " << page << " is under the sheet " << sheet;
        std::istringstream answer(
            evaluate("(() => { const sentence = sentenceHighlight.element; const line = sentence.getClientRects()[0];"
                     " return innerWidth + ' ' + [sentence.getBoundingClientRect(), line].flatMap((box) =>"
                     " [box.left, box.top, box.right, box.bottom]).join(' ')"
                     " + ' ' + getComputedStyle(sentence).backgroundColor + '|'"
                     " + getComputedStyle(wordHighlight.element ?? sentence).backgroundColor; })()"));
        // The page is laid out in its own pixels, which the view draws larger or smaller in large text.
        double pageWidth = 0;
        double whole[4] = {};
        double line[4] = {};
        std::string colour;
        std::string wordColour;
        answer >> pageWidth;
        for (double& side : whole)
            answer >> side;
        for (double& side : line)
            answer >> side;
        std::getline(answer >> std::ws, colour, '|');
        std::getline(answer, wordColour);
        if (!answer && colour.empty())
            return testing::AssertionFailure() << "nothing is lit";
        const double drawn = pageWidth > 0 ? (page.right - page.left) / pageWidth : 1;
        const auto onScreen = [&](const double(&box)[4]) {
            return Box{page.left + static_cast<int>(std::lround(box[0] * drawn)),
                       page.top + static_cast<int>(std::lround(box[1] * drawn)),
                       page.left + static_cast<int>(std::lround(box[2] * drawn)),
                       page.top + static_cast<int>(std::lround(box[3] * drawn))};
        };
        // The page keeps what it brings into view this far from the edge, in its own pixels.
        constexpr int margin = 20;
        const int room = page.bottom - page.top - static_cast<int>(2 * margin * drawn);
        Box lit = onScreen(whole);
        if (lit.bottom - lit.top > room)
            lit = onScreen(line);
        const bool fits = lit.bottom - lit.top <= room;
        if (lit.top < page.top || lit.top >= page.bottom || (fits && lit.bottom > page.bottom) ||
            lit.left < page.left || lit.right > page.right)
            return testing::AssertionFailure() << "the lit sentence " << lit << " is outside the page " << page;
        // Within the highlight's rim above the letters, where the lit word may stand as the text grows.
        const std::string shown = shownAt((lit.left + lit.right) / 2, lit.top + 1);
        if (shown != colour && shown != wordColour)
            return testing::AssertionFailure()
                   << "the screen shows " << shown << " where the highlight, " << colour << ", stands";
        return testing::AssertionSuccess();
    }
};

// Text Settings share the screen with the page that they change, so that a reader who needs large text sees each
// change on the sentence being read: the sheet takes the lower part of the window, and the page the rest. In the
// desktop's largest text the sheet took the height of its tallest slider with its value, up to the screen's, and hid
// the page whole: it keeps to the lower half there too, scrolling within, its slider's value drawn smaller.
TEST_P(TextSettingsBesideThePage, LeaveTheLitSentenceInSightAsTheTextChanges) {
    const auto [screenWidth, screenHeight, scale, textScale] = GetParam();
    // What the desktop on a screen of its own inherits.
    setenv("GDK_DPI_SCALE", std::to_string(textScale).c_str(), 1);
    const bool here = test::onScreen(screenWidth, screenHeight, scale);
    unsetenv("GDK_DPI_SCALE");
    if (!here)
        return;
    std::string lines;
    for (int line = 1; line <= 60; ++line)
        lines += "<p>Line " + std::to_string(line) + " of the page.</p>";
    open({.fileType = FileType::Text, .id = "lines", .title = "Lines", .text = test::xhtmlOf(lines)});
    // Once the page has done what it does as it starts, which brings the lit word into view.
    ASSERT_TRUE(pageGives("document.querySelectorAll('.sentence').length >= 60 && performance.now() > 1000", "true"));
    // The last sentence that is read where it stands, the lowest in the window, where the sheet would stand.
    evaluate("window.lit = [...document.querySelectorAll('.sentence')].filter((sentence) =>"
             " sentence.getBoundingClientRect().bottom + SCROLL_MARGIN < innerHeight).pop();"
             " moveReadingPositionTo(lit);");
    // Once its first word is lit too, which comes a moment later.
    ASSERT_TRUE(pageGives("sentenceHighlight.element === lit && lit.contains(" + word + ") && scrollY", "0"));
    const int pageHeight = pageView().get_allocated_height();

    openTextSettings();
    EXPECT_TRUE(eventually([&] { return litSentenceIsInSight(); })) << litSentenceIsInSight().message();
    for (const double size : {300.0, 1000.0}) {
        slide("Text size", size);
        ASSERT_TRUE(pageGives(page + ".fontSize", std::to_string(static_cast<int>(size * 16 / 100)) + "px"));
        EXPECT_TRUE(eventually([&] { return litSentenceIsInSight(); }))
            << size << "%: " << litSentenceIsInSight().message();
    }
    // The keys stay in the sheet.
    EXPECT_TRUE(control("Text size").has_focus());

    // Closed, it gives the page back its room.
    closeSheet();
    EXPECT_TRUE(eventually([&] { return pageView().get_allocated_height() == pageHeight; }))
        << pageView().get_allocated_height() << " of " << pageHeight;
}

using Screen = test::ScreenWithText;

INSTANTIATE_TEST_SUITE_P(Screens, TextSettingsBesideThePage,
                         testing::Values(Screen{1280, 900, 1, 1}, Screen{1024, 768, 1, 1}, Screen{800, 600, 1, 1},
                                         Screen{1280, 900, 2, 1}, Screen{1024, 768, 2, 1}, Screen{800, 600, 2, 1},
                                         Screen{1280, 900, 1, 10}, Screen{1280, 900, 2, 10}, Screen{800, 600, 2, 10}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

class PickerOverTheTextSettings : public OpenBook, public testing::WithParamInterface<test::ScreenWithText> {};

// A list opened from the text settings, as the themes, the fonts or the colours, which stand at the main window's foot,
// was centred on them: it ran past the main window's foot, and on a small screen past the screen's. It stands whole
// within the main window, and the screen.
TEST_P(PickerOverTheTextSettings, StandsWithinTheMainWindowAndTheScreen) {
    const auto [screenWidth, screenHeight, scale, textScale] = GetParam();
    if (!test::onScreen(screenWidth, screenHeight, scale))
        return;
    openText();
    openTextSettings();
    Gtk::Window& sheet = LQRouter::instance().frontWindow();
    const Box main = frameOf(LQRouter::instance().window());
    const Box screen{0, 0, screenWidth / scale, screenHeight / scale};
    const auto within = [](const Box& inner, const Box& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    };
    for (const char* field : {"Theme", "Font", "Background colour"}) {
        press(field);
        ASSERT_TRUE(eventually([&] { return &LQRouter::instance().frontWindow() != &sheet; })) << field;
        Gtk::Window& picker = LQRouter::instance().frontWindow();
        ASSERT_TRUE(eventually([&] { return picker.get_mapped(); })) << field;
        // Where the window manager and the program leave it.
        eventually([] { return false; }, std::chrono::milliseconds(500));
        const Box placed = frameOf(picker);
        EXPECT_TRUE(within(placed, main)) << field << " at " << placed << " over the main window at " << main;
        EXPECT_TRUE(within(placed, screen)) << field << " at " << placed << " on a screen of " << screen;
        closeSheet();
        ASSERT_TRUE(eventually([&] { return &LQRouter::instance().frontWindow() == &sheet; })) << field;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, PickerOverTheTextSettings,
                         testing::Values(Screen{1024, 768, 1, 1}, Screen{800, 600, 1, 1}, Screen{1024, 768, 2, 1},
                                         Screen{800, 600, 2, 1}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

TEST(TextSettingsByKeyboard, SurviveARestart) {
    const test::TempFolder folder;
    const auto book = folder.write(
        "book.epub",
        test::Epub{.chapters = {"<h1>One</h1><p>First words.</p><p><img src='kite.png' alt='A red kite'/></p>"}}
            .files()
            .zipped());
    for (const bool restarted : {false, true}) {
        test::RunningApp app(book);
        // A key is lost if it comes before its window has the keyboard.
        const auto pressUntil = [&](const char* key, const std::function<bool()>& done) {
            return eventually([&] {
                app.press(key);
                return eventually(done, std::chrono::seconds(3));
            });
        };
        if (restarted) {
            ASSERT_TRUE(app.comesToShow("already"));
            ASSERT_TRUE(pressUntil("Return", [&] { return !app.shows("already"); }));
        }
        ASSERT_TRUE(app.comesToShow("First words."));
        if (!restarted) {
            EXPECT_FALSE(app.shows("A red kite", false));
        }
        ASSERT_TRUE(pressUntil("F7", [&] { return app.activeWindow() == "Text Settings"; }));
        if (!restarted) {
            for (const char* key : {"Right", "Right", "Tab", "End", "Tab", "Tab", "Tab", "space"})
                app.press(key);
        }
        EXPECT_TRUE(app.comesToShow("140%"));
        EXPECT_TRUE(app.comesToShow("20%"));
        EXPECT_TRUE(eventually([&] { return app.shows("A red kite", false); }));
        app.press("Escape");
        ASSERT_TRUE(eventually([&] { return !app.shows("Reset to Defaults"); }));
        EXPECT_TRUE(app.quit());
    }
}

TEST(TextSizeByWheel, IsSavedBeforeTheProgramEnds) {
    const test::TempFolder folder;
    const auto book =
        folder.write("book.epub", test::Epub{.chapters = {"<h1>One</h1><p>First words.</p>"}}.files().zipped());
    const std::filesystem::path store = std::filesystem::path(getenv("HOME")) / ".local/share/lumenquill/local.sqlite";
    // From the size that a new reader has, whatever size the programs before it left.
    std::filesystem::create_directories(store.parent_path());
    KeyValueStore starting(store);
    starting.set("TextSettings/textSize", std::to_string(datasync_lq_settings_getDefaultTextSize()));
    ASSERT_TRUE(starting.save());
    {
        test::RunningApp app(book);
        ASSERT_TRUE(app.comesToShow("First words."));
        // Over the page, two turns towards a larger text.
        test::outputOf(
            {"xdotool", "mousemove", "640", "450", "keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl"});
        ASSERT_TRUE(app.comesToShow("140 %"));
        EXPECT_TRUE(eventually([&] { return KeyValueStore(store).get("TextSettings/textSize") == "140"; }));
        app.kill();
    }
    test::RunningApp app(book);
    ASSERT_TRUE(app.comesToShow("already"));
    app.press("Return");
    ASSERT_TRUE(app.comesToShow("First words."));
    ASSERT_TRUE(eventually([&] {
        app.press("F7");
        return eventually([&] { return app.activeWindow() == "Text Settings"; }, std::chrono::seconds(3));
    }));
    EXPECT_TRUE(app.comesToShow("140%"));
}

} // namespace
} // namespace lq
