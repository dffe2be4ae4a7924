#include "reader/popup_toolbar.h"

#include "reader/reading_source.h"
#include "shell/menu.h"
#include "shell/narrow_wrapping.h"
#include "shell/router.h"
#include "shell/widgets.h"
#include "shell/window_size.h"

#include <gtkmm/image.h>

#include <algorithm>

namespace lq {
namespace {

constexpr int actionCount = 4;
constexpr int cellSize = 25;
constexpr int cellGap = 4;
constexpr int stripHeight = 30;
/// The size of a button's picture in the usual size of text, which a picture is never drawn smaller than.
constexpr int usualPicture = 16;

} // namespace

LQPopupToolbar::LQPopupToolbar(Gtk::Widget& relativeTo, Actions actions) : Gtk::Popover(relativeTo) {
    strip_.set_spacing(cellGap);
    const auto addAction = [&](const char* icon, const char* nameKey, std::function<void()> action) {
        Gtk::Button& button = iconButton(icon, nameKey, [this, action = std::move(action)] {
            closedByAction_ = true;
            hide();
            perform(action);
        });
        button.set_size_request(cellSize, cellSize);
        strip_.add(button);
    };
    addAction("document-new-symbolic", "bookmarks-create_note", std::move(actions.createNote));
    addAction("document-edit-symbolic", "reader-popup_edit", std::move(actions.nothing));
    addAction("audio-input-microphone-symbolic", "reader-addPronunciation", std::move(actions.addPronunciation));
    addAction("dialog-information-symbolic", "reader-word_lookup", std::move(actions.lookUpWord));
    strip_.set_size_request(popupWidth(), popupHeight());
    strip_.show_all();
    add(strip_);
    // The arrows step through the buttons in their one order, Down and Up as Right and Left, round from the last to the
    // first: left to the toolkit, Down and Up went by where the buttons stand, and between the first two alone.
    signal_key_press_event().connect(
        [this](GdkEventKey* key) {
            int step = 0;
            switch (key->keyval) {
            case GDK_KEY_Right:
            case GDK_KEY_KP_Right:
            case GDK_KEY_Down:
            case GDK_KEY_KP_Down:
                step = 1;
                break;
            case GDK_KEY_Left:
            case GDK_KEY_KP_Left:
            case GDK_KEY_Up:
            case GDK_KEY_KP_Up:
                step = -1;
                break;
            default:
                return false;
            }
            if ((key->state & gtk_accelerator_get_default_mod_mask()) != 0)
                return false;
            const std::vector<Gtk::Widget*> buttons = strip_.get_children();
            const auto focused = std::ranges::find_if(buttons, [](Gtk::Widget* button) { return button->has_focus(); });
            const auto count = std::ssize(buttons);
            const auto at = focused == buttons.end() ? (step > 0 ? -1 : 0) : focused - buttons.begin();
            buttons[static_cast<std::size_t>((at + step + count) % count)]->grab_focus();
            return true;
        },
        false);
    fitToTheText();
    signal_show().connect([this] { fitToTheText(); });
    followScreenAndText(sigc::track_obj([this] { fitToTheText(); }, *this));
}

void LQPopupToolbar::fitToTheText() {
    const std::vector<Gtk::Widget*> buttons = strip_.get_children();
    const auto pictureOf = [](Gtk::Widget* button) {
        return static_cast<Gtk::Image*>(static_cast<Gtk::Button*>(button)->get_image());
    };
    int picture = usualPicture;
    if (Gtk::Image* const first = buttons.empty() ? nullptr : pictureOf(buttons.front()))
        picture = std::max(first->get_pixel_size(), usualPicture);
    int wanted = std::max(usualPicture, lineHeightOf(*this));
    if (const std::optional<GdkRectangle> area = workAreaOf(LQRouter::instance().window().gobj())) {
        // What the strip takes around its pictures, with its arrow, measured with the pictures that it has now.
        int least = 0;
        int width = 0;
        int height = 0;
        get_preferred_width(least, width);
        get_preferred_height(least, height);
        const int aroundAcross = std::max(0, width - actionCount * picture);
        const int aroundDown = std::max(0, height - picture);
        int across = area->width;
        Gtk::Widget* const to = get_relative_to();
        Gtk::Widget* const window = to ? to->get_toplevel() : nullptr;
        const bool placed = window && window->get_realized();
        // A strip is drawn within its window, which may be narrower than the screen, and is cut off at its edges.
        if (placed)
            across = std::min(across, window->get_allocated_width());
        wanted = std::min({wanted, (across - aroundAcross) / actionCount, area->height - aroundDown});
        // It stands above or below what it points to, and is cut off where it is taller than the room on either side.
        if (placed) {
            Gdk::Rectangle pointed;
            if (!get_pointing_to(pointed))
                pointed = Gdk::Rectangle(0, 0, to->get_allocated_width(), to->get_allocated_height());
            int x = 0;
            int y = 0;
            to->translate_coordinates(*window, pointed.get_x(), pointed.get_y(), x, y);
            const int below = window->get_allocated_height() - (y + pointed.get_height());
            if (const int room = std::max(y, below) - aroundDown; room > 0)
                wanted = std::min(wanted, room);
        }
    }
    wanted = std::max(wanted, usualPicture);
    for (Gtk::Widget* button : buttons) {
        if (Gtk::Image* const image = pictureOf(button); image && image->get_pixel_size() != wanted)
            image->set_pixel_size(wanted);
    }
}

void LQPopupToolbar::pointAt(const std::optional<Gdk::Rectangle>& place) {
    Gtk::Widget* const to = get_relative_to();
    if (!to)
        return;
    const Gdk::Rectangle whole(0, 0, to->get_allocated_width(), to->get_allocated_height());
    // A caret has no width, and a rectangle without one meets nothing.
    bool within = false;
    const Gdk::Rectangle shown =
        place ? Gdk::intersect(Gdk::Rectangle(place->get_x(), place->get_y(), std::max(place->get_width(), 1),
                                              place->get_height()),
                               whole, within)
              : whole;
    set_pointing_to(within ? shown : whole);
    fitToTheText();
}

int LQPopupToolbar::popupWidth() {
    return actionCount * (cellSize + cellGap) + cellGap;
}

int LQPopupToolbar::popupHeight() {
    return stripHeight;
}

} // namespace lq
