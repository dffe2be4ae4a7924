#include "shell/below_the_page.h"

#include "shell/notifications.h"
#include "shell/router.h"
#include "shell/window_size.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

// Last, as its macros would clash with names above.
#include <gdk/gdkx.h>

namespace lq {
namespace {

using namespace std::chrono_literals;

/// Where `window` stands with its frame, in the desktop's coordinates; none where the desktop does not tell where
/// windows stand, as Wayland's does not, and where it is not shown.
std::optional<GdkRectangle> framedAreaOf(Gtk::Window& window) {
    GdkWindow* const shown = gtk_widget_get_window(GTK_WIDGET(window.gobj()));
    if (!shown || !window.get_mapped() || !GDK_IS_X11_DISPLAY(gdk_window_get_display(shown)))
        return std::nullopt;
    GdkRectangle framed{};
    gdk_window_get_frame_extents(shown, &framed);
    return framed;
}

/// Where what `window` holds stands, without its frame.
std::optional<GdkRectangle> contentOf(Gtk::Window& window) {
    if (!framedAreaOf(window))
        return std::nullopt;
    GdkWindow* const shown = gtk_widget_get_window(GTK_WIDGET(window.gobj()));
    GdkRectangle content{0, 0, gdk_window_get_width(shown), gdk_window_get_height(shown)};
    gdk_window_get_origin(shown, &content.x, &content.y);
    return content;
}

} // namespace

void placeOverTheMainWindow(Gtk::Window& sheet) {
    Gtk::Window& main = LQRouter::instance().window();
    const std::optional<GdkRectangle> framed = framedAreaOf(sheet);
    const std::optional<GdkRectangle> window = framedAreaOf(main);
    if (&sheet == &main || !framed || !window)
        return;
    // Centred, frame and all, on the main window, which holds it whole where it is no larger; within the screen.
    int x = window->x + (window->width - framed->width) / 2;
    int y = window->y + (window->height - framed->height) / 2;
    if (const std::optional<GdkRectangle> area = workAreaOf(main.gobj())) {
        x = std::max(area->x, std::min(x, area->x + area->width - framed->width));
        y = std::max(area->y, std::min(y, area->y + area->height - framed->height));
    }
    int atX = 0;
    int atY = 0;
    sheet.get_position(atX, atY);
    if (std::abs(atX - x) > 1 || std::abs(atY - y) > 1)
        sheet.move(x, y);
}

BelowThePage::BelowThePage(Gtk::Window& sheet) : sheet_(sheet) {
    sheet.signal_map_event().connect([this](GdkEventAny*) {
        place();
        return false;
    });
    // The window manager may place the sheet elsewhere, or the reader move it; the page keeps clear of where it is.
    // The sheet keeps to the main window's foot as the reader makes the window larger or smaller, or moves it.
    const auto settle = [this](GdkEventConfigure*) {
        settle_.start(50ms, [this] {
            place();
            tellWhereItStands();
        });
        return false;
    };
    sheet.signal_configure_event().connect(settle, false);
    windowChanges_ = LQRouter::instance().window().signal_configure_event().connect(settle, false);
    sheet.signal_hide().connect([this] { uncover(); });
}

BelowThePage::~BelowThePage() {
    windowChanges_.disconnect();
    uncover();
}

void BelowThePage::place() {
    Gtk::Window& main = LQRouter::instance().window();
    const std::optional<GdkRectangle> framed = framedAreaOf(sheet_);
    const std::optional<GdkRectangle> content = contentOf(main);
    if (!framed || !content)
        return;
    int width = 0;
    int height = 0;
    sheet_.get_size(width, height);
    const int frameWidth = framed->width - width;
    const int frameHeight = framed->height - height;
    const std::optional<GdkRectangle> area = workAreaOf(main.gobj());
    // The width that the sheet was last told, which a resize here would otherwise ask for again: in very large text
    // one wider than the screen, before the sheet was fitted to it.
    if (area)
        width = std::min(width, sizeWithin({width, height}, {area->width, area->height}, {frameWidth, 0}).width);
    if (const int most = mostHeight(); height > most) {
        int least = 0;
        int natural = 0;
        sheet_.get_preferred_height(least, natural);
        if (const int fitted = std::max(least, most); fitted < height) {
            sheet_.resize(width, fitted);
            height = fitted;
        }
    }
    // Centred on the main window, its frame's foot on the main window's, within the screen.
    int x = content->x + (content->width - (width + frameWidth)) / 2;
    int y = content->y + content->height - (height + frameHeight);
    if (area) {
        x = std::max(area->x, std::min(x, area->x + area->width - (width + frameWidth)));
        y = std::max(area->y, std::min(y, area->y + area->height - (height + frameHeight)));
    }
    int atX = 0;
    int atY = 0;
    sheet_.get_position(atX, atY);
    if (std::abs(atX - x) > 1 || std::abs(atY - y) > 1)
        sheet_.move(x, y);
}

int BelowThePage::mostHeight() {
    Gtk::Window& main = LQRouter::instance().window();
    const std::optional<GdkRectangle> content = contentOf(main);
    return std::max(1, (content ? content->height : main.get_height()) / 2 - frameOf(sheet_.gobj()).height);
}

void BelowThePage::tellWhereItStands() {
    const std::optional<GdkRectangle> framed = framedAreaOf(sheet_);
    const std::optional<GdkRectangle> content = contentOf(LQRouter::instance().window());
    if (!framed || !content || !sheet_.is_visible())
        return;
    covers_ = true;
    notifications().pageCovered(
        WindowArea{framed->x - content->x, framed->y - content->y, framed->width, framed->height});
}

void BelowThePage::uncover() {
    settle_.stop();
    if (std::exchange(covers_, false))
        notifications().pageCovered(std::nullopt);
}

} // namespace lq
