// The reading screen's touch gestures, and the wheel and the keys that do the same.

#include "account/data_service.h"
#include "platform/screen_reader.h"
#include "reader/book_screen.h"
#include "reader/speed_change.h"
#include "shell/localization.h"
#include "shell/router.h"

#include <datasync/reader_settings.h>
#include <gtkmm/gesturemultipress.h>
#include <gtkmm/gestureswipe.h>
#include <gtkmm/gesturezoom.h>
#include <ust/navigation.h>

#include <charconv>

namespace lq {

using namespace std::chrono_literals;

namespace {

/// gtkmm cannot say how many fingers a gesture takes.
template <typename Gesture>
Glib::RefPtr<Gesture> gestureOn(Gtk::Widget& widget, unsigned fingers) {
    void* made = g_object_new(Gesture::get_base_type(), "widget", widget.gobj(), "n-points", fingers,
                              "propagation-phase", GTK_PHASE_CAPTURE, nullptr);
    return Glib::wrap(static_cast<typename Gesture::BaseObjectType*>(made));
}

const std::vector<int>& textSizes() {
    return LQDataService::instance().textSettingsProvider.textSizeValues;
}

} // namespace

void LQBookVC::addGestures() {
    const auto swipe = gestureOn<Gtk::GestureSwipe>(contentView_, 2);
    swipe->signal_swipe().connect([this](double x, double y) {
        constexpr double slowestSwipe = 400;
        if (!isLoaded() || std::hypot(x, y) < slowestSwipe)
            return;
        if (std::abs(x) > std::abs(y))
            step(x > 0);
        else
            doSpeedChange(y < 0);
    });
    gestures_.push_back(swipe);

    const auto addDoubleTap = [this](unsigned fingers, std::function<void()> action) {
        const auto tap = gestureOn<Gtk::GestureMultiPress>(contentView_, fingers);
        tap->signal_pressed().connect([action = command(std::move(action))](int taps, double, double) {
            if (taps == 2)
                action();
        });
        gestures_.push_back(tap);
    };
    addDoubleTap(2, [this] { playPressed(); });
    addDoubleTap(3, [this] {
        if (const std::optional<MenuEntry> entry = switchEntry())
            entry->action();
    });
    addPinch();
    webView_.widget().signal_scroll_event().connect(sigc::mem_fun(*this, &LQBookVC::onScroll), false);
    webView_.widget().signal_key_press_event().connect(sigc::mem_fun(*this, &LQBookVC::onPagingKey), false);
    webView_.widget().signal_key_press_event().connect(sigc::mem_fun(*this, &LQBookVC::onTabKey), false);
    // An arrow key that the page has no use for, as at its last line, would move the focus on to the slider.
    contentView_.signal_key_press_event().connect(
        [](GdkEventKey* event) { return event->keyval >= GDK_KEY_Left && event->keyval <= GDK_KEY_Down; });
    Gtk::Window& window = LQRouter::instance().window();
    window.signal_key_press_event().connect(sigc::mem_fun(*this, &LQBookVC::onSeekKey), false);
    window.signal_key_press_event().connect(sigc::mem_fun(*this, &LQBookVC::onMenuBarKey), false);
    window.signal_key_release_event().connect(sigc::mem_fun(*this, &LQBookVC::onSeekKey), false);
}

void LQBookVC::addPinch() {
    const auto pinch = gestureOn<Gtk::GestureZoom>(contentView_, 2);
    const auto initialSize = std::make_shared<int>();
    pinch->signal_begin().connect([this, initialSize](GdkEventSequence*) {
        *initialSize = ReaderSettings::storedTextSize();
        webView_.evaluate("setDoFocus(false);");
    });
    pinch->signal_scale_changed().connect([this, initialSize](double scale) {
        if (isLoaded() && reader_.settings.isPdfViewShown())
            webView_.evaluate(scale >= 1 ? "adjustZoom('1');" : "adjustZoom('-1');");
        else if (isLoaded() && setTextSize(pinchedTextSize(textSizes(), *initialSize, scale)))
            tellTextSize();
    });
    pinch->signal_end().connect([this](GdkEventSequence*) {
        textSizeSaving_.saveNow();
        webView_.evaluate("setDoFocus(true);");
    });
    gestures_.push_back(pinch);
}

bool LQBookVC::onScroll(GdkEventScroll* event) {
    if (!(event->state & GDK_CONTROL_MASK) || !isLoaded())
        return false;
    wheelTurns_ += event->direction == GDK_SCROLL_UP ? -1 : event->direction == GDK_SCROLL_DOWN ? 1 : event->delta_y;
    if (std::abs(wheelTurns_) >= 1)
        zoom(std::exchange(wheelTurns_, 0) < 0);
    return true;
}

/// The page sees each key before the window does. The menu bar that opens on a key handed back by the page is not told
/// to a screen reader, so its first menu is chosen again once the bar has opened.
bool LQBookVC::onMenuBarKey(GdkEventKey* event) {
    constexpr auto barOpens = 200ms;
    const bool plain = (event->state & gtk_accelerator_get_default_mod_mask()) == 0;
    if (event->keyval != GDK_KEY_F10 || !plain || !webView_.widget().has_focus() ||
        !ScreenReader::instance().isRunning())
        return false;
    menuBarOpens_.start(barOpens, [] {
        Gtk::MenuBar& bar = LQRouter::instance().menuBar();
        if (Gtk::Widget* item = bar.get_selected_item()) {
            bar.deselect();
            bar.select_item(static_cast<Gtk::MenuItem&>(*item));
        }
    });
    return false;
}

/// In a PDF's pages the paging keys turn the page. In its text they do so too under a screen reader, which would
/// otherwise move its caret a screen on in silence, and could be left on the sentence that it last read, once that has
/// given back the role it was lent: a page turned is read from its start.
bool LQBookVC::onPagingKey(GdkEventKey* event) {
    const bool pages = event->keyval == GDK_KEY_Page_Down || event->keyval == GDK_KEY_Page_Up;
    const bool turnsPages =
        reader_.settings.isPdfViewShown() || (reader_.isPDF() && ScreenReader::instance().isRunning());
    if (!pages || !isLoaded() || !turnsPages)
        return false;
    stepBy(nav_Page, event->keyval == GDK_KEY_Page_Down);
    reader_.pages.holdCaretAfterStep();
    return true;
}

/// Every sentence of a page is a tab stop, so plain Tab leaves the page and Ctrl+Tab moves within it.
/// Escape that nothing within the screen took goes back to the screen that the book was opened from, My Books or My
/// Texts, as it does from any screen opened from another. Alt+Left is the book's step back by a phrase, which its menu
/// takes, and never the screens' Back: where the step is not to be had, it does not say that nothing is before the
/// book.
bool LQBookVC::on_key_press_event(GdkEventKey* event) {
    if (event->keyval != GDK_KEY_Escape || (event->state & gtk_accelerator_get_default_mod_mask()))
        return Gtk::Box::on_key_press_event(event);
    close();
    return true;
}

bool LQBookVC::onTabKey(GdkEventKey* event) {
    if (event->keyval != GDK_KEY_Tab && event->keyval != GDK_KEY_ISO_Left_Tab)
        return false;
    if (event->state & GDK_CONTROL_MASK) {
        event->state &= ~GDK_CONTROL_MASK;
        return false;
    }
    if (event->keyval == GDK_KEY_Tab)
        controlView_.child_focus(Gtk::DIR_TAB_FORWARD);
    else
        btnOptions_->grab_focus();
    return true;
}

bool LQBookVC::onSeekKey(GdkEventKey* event) {
    const bool seeks = event->keyval == GDK_KEY_AudioForward || event->keyval == GDK_KEY_AudioRewind;
    if (!seeks || !inFront_ || !isLoaded())
        return false;
    if (event->type == GDK_KEY_PRESS)
        reader_.audioEngine.beginSeek(event->keyval == GDK_KEY_AudioForward);
    else
        reader_.audioEngine.endSeek();
    return true;
}

void LQBookVC::zoom(bool larger) {
    // A pinch moves the page's zoom a hundredth of its range at each of its many steps. A key's step, or a wheel's, is
    // a tenth, which is seen: the page's size goes from its fitted width up to eight times that in ten steps.
    constexpr int pageZoomStep = 10;
    if (reader_.settings.isPdfViewShown()) {
        const std::string step = std::to_string(larger ? pageZoomStep : -pageZoomStep);
        return webView_.evaluate("adjustZoom('" + step + "');", [](const std::string& percent) {
            long long size = 0;
            std::from_chars(percent.data(), percent.data() + percent.size(), size);
            LQRouter::instance().hud().tell(LocalizedString("reader-page_zoom") + ' ' + LocalizedNumber(size) + " %",
                                            2s);
        });
    }
    setTextSize(steppedTextSize(textSizes(), ReaderSettings::storedTextSize(), larger));
    // Also at either end of the list, so that the key is never silent.
    tellTextSize();
}

bool LQBookVC::setTextSize(std::optional<int> size) {
    if (!size || *size == ReaderSettings::storedTextSize())
        return false;
    textSizeSaving_.changing();
    LQDataService::instance().getTextSettings().textSize = *size;
    datasync_lq_settings_setTextSize(*size);
    reader_.settings.setTextSize(*size);
    return true;
}

void LQBookVC::tellTextSize() {
    LQRouter::instance().hud().tell(
        LocalizedString("textSettings-text_size") + ' ' + LocalizedNumber(ReaderSettings::storedTextSize()) + " %", 2s);
}

} // namespace lq
