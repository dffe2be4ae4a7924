#include "shell/menu.h"

#include "platform/main_thread.h"
#include "shell/label_layout.h"
#include "shell/narrow_wrapping.h"
#include "shell/router.h"
#include "shell/text_format.h"
#include "shell/widgets.h"
#include "shell/window_size.h"

#include <gdkmm/screen.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menubar.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>
#include <ust/gobject_ptr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lq {

Gtk::Label* titleOf(Gtk::Widget& widget) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget))
        return label;
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
        for (Gtk::Widget* child : container->get_children())
            if (Gtk::Label* label = titleOf(*child))
                return label;
    }
    return nullptr;
}

namespace {

Gtk::MenuItem& pictureItem(const MenuEntry& entry) {
    auto& item = *Gtk::make_managed<Gtk::MenuItem>();
    auto& box = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    box.pack_start(*Gtk::make_managed<Gtk::Image>(entry.picture), Gtk::PACK_SHRINK);
    auto& title = *Gtk::make_managed<Gtk::Label>(entry.title);
    title.set_xalign(0);
    box.pack_start(title);
    item.add(box);
    box.show_all();
    std::string spoken = entry.title;
    for (std::size_t end; (end = spoken.find('\n')) != spoken.npos;)
        spoken.replace(end, 1, ", ");
    setAccessibleName(item, spoken);
    return item;
}

Gtk::MenuItem& makeItem(const MenuEntry& entry, bool mnemonic) {
    if (entry.title.empty())
        return *Gtk::make_managed<Gtk::SeparatorMenuItem>();
    if (entry.picture)
        return pictureItem(entry);
    if (!entry.chosen)
        return *Gtk::make_managed<Gtk::MenuItem>(entry.title, mnemonic);
    auto& item = *Gtk::make_managed<Gtk::CheckMenuItem>(entry.title);
    item.set_draw_as_radio();
    item.set_active(*entry.chosen);
    return item;
}

/// Whether a window of the program, not a menu's, has the keyboard.
bool aWindowIsActive() {
    return std::ranges::any_of(Gtk::Window::list_toplevels(), [](const Gtk::Window* window) {
        return window->get_window_type() == Gtk::WINDOW_TOPLEVEL && window->is_active();
    });
}

/// Runs the action once the window that the menu hung from has the keyboard again, or after a second at most. A
/// screen reader told of what the action did while the menu's window went could drop it unsaid: between the menu's
/// window and the next, it presents nothing.
void runOnceTheMenuHasGone(const std::function<void()>& action) {
    postToMainThread([action] {
        if (aWindowIsActive())
            return action();
        constexpr unsigned millisecondsApart = 20;
        constexpr int looksAtMost = 50;
        Glib::signal_timeout().connect(
            [action, looks = 0]() mutable {
                if (!aWindowIsActive() && ++looks < looksAtMost)
                    return true;
                action();
                return false;
            },
            millisecondsApart);
    });
}

void connectAction(Gtk::MenuShell& menu, Gtk::MenuItem& item, const MenuEntry& entry) {
    item.signal_activate().connect([action = entry.action, isEnabled = entry.isEnabled, refused = entry.refused] {
        if (!isEnabled || isEnabled())
            runOnceTheMenuHasGone(action);
        else if (refused)
            runOnceTheMenuHasGone(refused);
    });
    if (!entry.isEnabled)
        return;
    // An insensitive item ignores its key, and the answer may change while the menu is closed.
    menu.signal_map().connect(
        sigc::track_obj([&item, isEnabled = entry.isEnabled] { item.set_sensitive(isEnabled()); }, item));
    menu.signal_unmap().connect(sigc::track_obj([&item] { item.set_sensitive(); }, item));
}

/// A key without an entry lasts as long as the menu that it was given with.
void connectKeyAlone(Gtk::MenuShell& menu, const MenuEntry& entry, const Glib::RefPtr<Gtk::AccelGroup>& keys) {
    struct Connection {
        Glib::RefPtr<Gtk::AccelGroup> keys;
        std::vector<GClosure*> closures;
    };
    auto* connection = new Connection{keys, {}};
    const auto run = +[](GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer action) {
        postToMainThread(*static_cast<std::function<void()>*>(action));
        return TRUE;
    };
    for (const std::string& text : entry.keys) {
        const Gtk::AccelKey key(text);
        GClosure* closure =
            g_cclosure_new(G_CALLBACK(run), new std::function<void()>(entry.action),
                           [](gpointer action, GClosure*) { delete static_cast<std::function<void()>*>(action); });
        connection->closures.push_back(g_closure_ref(closure));
        gtk_accel_group_connect(keys->gobj(), key.get_key(), static_cast<GdkModifierType>(key.get_mod()),
                                GtkAccelFlags{}, closure);
    }
    g_object_weak_ref(
        G_OBJECT(menu.gobj()),
        [](gpointer data, GObject*) {
            const std::unique_ptr<Connection> connection(static_cast<Connection*>(data));
            for (GClosure* closure : connection->closures) {
                gtk_accel_group_disconnect(connection->keys->gobj(), closure);
                g_closure_unref(closure);
            }
        },
        connection);
}

/// The height of the arrows above and below the entries of a menu that is taller than its screen, by which it scrolls.
int scrollArrowsHeight(Gtk::Menu& menu) {
    GtkWidgetPath* const path = gtk_widget_path_copy(gtk_widget_get_path(GTK_WIDGET(menu.gobj())));
    gtk_widget_path_append_type(path, G_TYPE_NONE);
    gtk_widget_path_iter_set_object_name(path, -1, "arrow");
    gtk_widget_path_iter_add_class(path, -1, "top");
    GtkStyleContext* const arrow = gtk_style_context_new();
    gtk_style_context_set_path(arrow, path);
    gtk_style_context_set_parent(arrow, gtk_widget_get_style_context(GTK_WIDGET(menu.gobj())));
    gtk_widget_path_unref(path);
    int least = 0;
    gtk_style_context_get(arrow, GTK_STATE_FLAG_NORMAL, "min-height", &least, nullptr);
    GtkBorder margin{};
    GtkBorder border{};
    GtkBorder padding{};
    gtk_style_context_get_margin(arrow, GTK_STATE_FLAG_NORMAL, &margin);
    gtk_style_context_get_border(arrow, GTK_STATE_FLAG_NORMAL, &border);
    gtk_style_context_get_padding(arrow, GTK_STATE_FLAG_NORMAL, &padding);
    g_object_unref(arrow);
    const int each = least + margin.top + margin.bottom + border.top + border.bottom + padding.top + padding.bottom;
    return 2 * std::max(each, 0);
}

/// The titles of the menu's entries that show, each within its entry.
std::vector<std::pair<Gtk::Widget*, Gtk::Label*>> titlesOf(Gtk::Menu& menu) {
    std::vector<std::pair<Gtk::Widget*, Gtk::Label*>> titles;
    for (Gtk::Widget* child : menu.get_children()) {
        if (Gtk::Label* title = child->get_visible() ? titleOf(*child) : nullptr)
            titles.emplace_back(child, title);
    }
    return titles;
}

/// The text of a title whose lines the menu joined into one, as it was given.
constexpr const char* givenTitle = "lq-given-title";
/// The style of the key that an entry shows beside its title.
constexpr const char* keyStyle = "lq-key-style";
/// The size of the screen and of a line of the text that a menu was last fitted to.
constexpr const char* fittedTo = "lq-fitted-to";

/// Draws the title's key by `rule`, or in the style of the menu where the rule is empty.
void styleKeyOf(Gtk::Label& title, const std::string& rule) {
    auto* style = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(title.gobj()), keyStyle));
    if (!style && rule.empty())
        return;
    if (!style) {
        style = gtk_css_provider_new();
        g_object_set_data_full(G_OBJECT(title.gobj()), keyStyle, style, g_object_unref);
        gtk_style_context_add_provider(title.get_style_context()->gobj(), GTK_STYLE_PROVIDER(style),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    gtk_css_provider_load_from_data(style, rule.empty() ? " " : rule.c_str(), -1, nullptr);
    // The label measured its key before, and would give that width again.
    title.queue_resize();
}

/// Gives the menu's titles and keys the layout and the size that they were made with, undoing what an earlier fitting
/// did for another screen or another size of text.
void unfit(Gtk::Menu& menu) {
    for (const auto& [entry, title] : titlesOf(menu)) {
        styleKeyOf(*title, "");
        if (const auto* const given =
                static_cast<const std::string*>(g_object_get_data(G_OBJECT(title->gobj()), givenTitle)))
            title->set_text(*given);
        g_object_set_data(G_OBJECT(title->gobj()), givenTitle, nullptr);
        giveLayoutBack(title->gobj());
    }
}

/// The width that the key beside the title takes, which the menu makes room for; 0 for an entry without a key.
int keyWidthOf(Gtk::Label& title) {
    if (!GTK_IS_ACCEL_LABEL(title.gobj()))
        return 0;
    // A label measures its key as it is measured.
    int least = 0;
    int natural = 0;
    title.get_preferred_width(least, natural);
    return static_cast<int>(gtk_accel_label_get_accel_width(GTK_ACCEL_LABEL(title.gobj())));
}

int widestKeyOf(Gtk::Menu& menu) {
    int widest = 0;
    for (const auto& [entry, title] : titlesOf(menu))
        widest = std::max(widest, keyWidthOf(*title));
    return widest;
}

/// A key or a title is drawn no smaller than this share of the reader's size: smaller, it could hardly be read by a
/// reader who needs the text so large.
constexpr double leastScale = 0.5;

void styleKeysOf(Gtk::Menu& menu, const std::string& rule) {
    for (const auto& [entry, title] : titlesOf(menu)) {
        if (GTK_IS_ACCEL_LABEL(title->gobj()))
            styleKeyOf(*title, rule);
    }
}

/// Draws the menu's keys smaller, each in the same size but no smaller than the least, so that the widest takes no
/// more than `room` if it can; gives the width of the widest key then.
int drawKeysWithin(Gtk::Menu& menu, int widest, int room) {
    // In hundredths, and a few times over, since a text drawn smaller is not narrower in proportion to the last step.
    constexpr double steps = 100;
    constexpr int tries = 4;
    double scale = 1;
    for (int tried = 0; tried < tries && widest > room && scale > leastScale; ++tried) {
        scale = std::max(leastScale, std::floor(steps * scale * room / widest) / steps);
        styleKeysOf(menu, "accelerator { font-size: " + fixedPoint(scale, 2) + "em; }");
        widest = widestKeyOf(menu);
    }
    return widest;
}

/// The width that the menu's entries are given within the screen's width: in very large text the menu takes the
/// screen's width, or an entry's title would be cut off at the screen's edge. A menu draws a key beside each title
/// that has one, in a room of the menu's width beside the widest title; where the screen leaves too little room for
/// that, the keys are drawn smaller, so that each title keeps its line, and where even that is too little, as in very
/// large text, they are left out, and the titles have the room. A key left out still works, and a screen reader still
/// says it with its entry.
int widthOfEntries(Gtk::Menu& menu, int screenWidth) {
    int least = 0;
    int menuWidth = 0;
    menu.get_preferred_width(least, menuWidth);
    int widest = 0;
    for (Gtk::Widget* child : menu.get_children()) {
        if (child->get_visible()) {
            int natural = 0;
            child->get_preferred_width(least, natural);
            widest = std::max(widest, natural);
        }
    }
    int key = widestKeyOf(menu);
    // What the menu takes around its entries and their keys.
    const int room = screenWidth - (menuWidth - widest - key);
    if (widest + key <= room)
        return widest;
    if (widest < room)
        key = drawKeysWithin(menu, key, room - widest);
    if (widest + key > room) {
        // Its letters a pixel high, and of no colour: a key, drawn over the end of a title that takes more lines,
        // would hide it.
        styleKeysOf(menu, "accelerator { font-size: 1px; color: transparent; }");
        key = widestKeyOf(menu);
    }
    return std::min(widest, room - key);
}

/// What an entry takes around its title, across.
int widthAround(Gtk::Widget& entry, Gtk::Label& title) {
    int least = 0;
    int entryWidth = 0;
    entry.get_preferred_width(least, entryWidth);
    int titleWidth = 0;
    title.get_preferred_width(least, titleWidth);
    return entryWidth - titleWidth;
}

/// The width of a letter, as a label counts its widths in letters: the wider of an average letter and digit.
int letterWidthOf(Gtk::Label& title) {
    const Glib::RefPtr<Pango::Context> context = title.get_layout()->get_context();
    const Pango::FontMetrics metrics = context->get_metrics(context->get_font_description(), context->get_language());
    return std::max({metrics.get_approximate_char_width(), metrics.get_approximate_digit_width(), 1});
}

/// A title too long for the width of the menu's entries takes more lines, broken between words. A wrapped label would
/// still ask for the width of its whole text on one line: the menu would ask for more than the screen, and its entries
/// would be measured at that width, each a line lower than its title drawn at the width that the screen gives it. The
/// title asks for no more than its room.
void fitToTheWidth(Gtk::Menu& menu, int width) {
    for (const auto& [child, title] : titlesOf(menu)) {
        int least = 0;
        int natural = 0;
        child->get_preferred_width(least, natural);
        if (natural <= width)
            continue;
        const int room = std::max(1, width - widthAround(*child, *title));
        keepLayoutOf(title->gobj());
        wrapLines(*title);
        title->set_size_request(room, -1);
        title->set_max_width_chars(std::max(1, room * PANGO_SCALE / letterWidthOf(*title)));
    }
}

/// How many lines each paragraph of `title` takes at `width`, as a book's author has a paragraph of their own.
std::vector<int> paragraphLinesOf(Gtk::Label& title, int width) {
    std::vector<int> paragraphs;
    const std::string text = title.get_text();
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const Glib::RefPtr<Pango::Layout> lines = title.get_layout()->copy();
        lines->set_text(text.substr(start, end - start));
        lines->set_width(width * PANGO_SCALE);
        lines->set_wrap(title.get_line_wrap_mode());
        paragraphs.push_back(lines->get_line_count());
        start = end + 1;
    }
    return paragraphs;
}

/// The height of a line of the title as it is drawn, smaller or not.
int drawnLineOf(Gtk::Label& title) {
    const Glib::RefPtr<Pango::Layout> line = title.get_layout()->copy();
    line->set_text("Xg");
    line->set_width(-1);
    int width = 0;
    int height = 0;
    line->get_pixel_size(width, height);
    return std::max(height, 1);
}

/// Draws a title smaller, no smaller than the least, so that all its lines at `width` take no more than `room` if they
/// can; whether they do.
bool drawLinesWithin(Gtk::Label& title, int width, int room) {
    const auto heightOf = [&] {
        int least = 0;
        int natural = 0;
        title.get_preferred_height_for_width(width, least, natural);
        return least;
    };
    // In hundredths, and a few times over: a title drawn smaller takes fewer lines as well as lower ones, and its
    // lines are not in proportion to its size.
    constexpr double steps = 100;
    constexpr int tries = 6;
    double scale = 1;
    int height = heightOf();
    for (int tried = 0; tried < tries && height > room && scale > leastScale; ++tried) {
        scale = std::max(leastScale, std::floor(steps * scale * std::sqrt(1.0 * room / height)) / steps);
        drawScaled(title.gobj(), scale);
        height = heightOf();
    }
    return height <= room;
}

/// A menu taller than the screen scrolls to the entry that has the focus, but an entry taller than the menu's view,
/// as a book's title with its author is in very large text, cannot be seen whole there: its title is drawn smaller, no
/// smaller than half the reader's size, so that it is whole in the view. Where even that is too large, it takes no
/// more lines than the view has room for, and is cut short after them. A screen reader says it whole.
void fitToTheHeight(Gtk::Menu& menu, int width, int screenHeight) {
    int least = 0;
    int menuHeight = 0;
    menu.get_preferred_height(least, menuHeight);
    int entries = 0;
    int natural = 0;
    for (Gtk::Widget* child : menu.get_children()) {
        if (child->get_visible()) {
            int entryHeight = 0;
            child->get_preferred_height(least, entryHeight);
            entries += entryHeight;
        }
    }
    // What the menu takes around its entries, with the arrows that it scrolls by.
    const int room = screenHeight - (menuHeight - entries) - scrollArrowsHeight(menu);
    for (const auto& [child, title] : titlesOf(menu)) {
        // An entry asks for no more height at a width than at its own: what it takes around its title is measured so.
        int entryHeight = 0;
        child->get_preferred_height(least, entryHeight);
        int titleHeight = 0;
        title->get_preferred_height(least, titleHeight);
        const int around = std::max(0, entryHeight - titleHeight);
        const int titleWidth = width - widthAround(*child, *title);
        title->get_preferred_height_for_width(titleWidth, titleHeight, natural);
        if (titleHeight + around <= room)
            continue;
        keepLayoutOf(title->gobj());
        if (drawLinesWithin(*title, titleWidth, room - around))
            continue;
        const int roomForLines = std::max(1, (room - around) / drawnLineOf(*title));
        std::vector<int> paragraphs = paragraphLinesOf(*title, titleWidth);
        // A view with room for fewer lines than the title has paragraphs shows them on one line.
        if (std::cmp_greater(paragraphs.size(), roomForLines)) {
            std::string text = title->get_text();
            g_object_set_data_full(G_OBJECT(title->gobj()), givenTitle, new std::string(text),
                                   [](gpointer given) { delete static_cast<std::string*>(given); });
            std::ranges::replace(text, '\n', ' ');
            title->set_text(text);
            paragraphs = paragraphLinesOf(*title, titleWidth);
        }
        // A label cuts each paragraph short after as many lines.
        int perParagraph = 1;
        for (int more = 2; std::ranges::max(paragraphs) >= more; ++more) {
            int taken = 0;
            for (const int each : paragraphs)
                taken += std::min(each, more);
            if (taken > roomForLines)
                break;
            perParagraph = more;
        }
        title->set_ellipsize(Pango::ELLIPSIZE_END);
        title->set_lines(perParagraph);
    }
}

/// The size of the screen and of a line of the text that `menu` would be fitted to now, if it can be fitted.
std::optional<std::array<int, 3>> fittingOf(Gtk::Menu& menu) {
    const std::optional<GdkRectangle> area = workAreaOf(LQRouter::instance().window().gobj());
    if (!area)
        return std::nullopt;
    return std::array<int, 3>{area->width, area->height, lineHeightOf(menu)};
}

const std::array<int, 3>* fittedOf(Gtk::Menu& menu) {
    return static_cast<std::array<int, 3>*>(g_object_get_data(G_OBJECT(menu.gobj()), fittedTo));
}

/// Once the menu shows, as a hidden one has no size: each menu, the program's own, one that opens from another or from
/// the menu bar, and the toolkit's and the web view's. A menu that is kept is fitted anew only where it shows on
/// another screen or in text of another size than it was last fitted to; the menu bar's are then built anew.
void fitToTheScreen(Gtk::Menu& menu) {
    const std::optional<std::array<int, 3>> fitting = fittingOf(menu);
    if (!fitting)
        return;
    // A menu fitted to a screen of this size in text of this size is fitted so still: its titles and keys restyled
    // anew would be measured in their new style only after the menu had taken its size.
    if (const std::array<int, 3>* const fitted = fittedOf(menu); fitted && *fitted == *fitting)
        return;
    g_object_set_data_full(G_OBJECT(menu.gobj()), fittedTo, new std::array<int, 3>(*fitting),
                           [](gpointer fitted) { delete static_cast<std::array<int, 3>*>(fitted); });
    unfit(menu);
    const int width = widthOfEntries(menu, (*fitting)[0]);
    fitToTheWidth(menu, width);
    fitToTheHeight(menu, width, (*fitting)[1]);
}

/// What a menu was filled with, so that it can be filled anew.
struct Filling {
    MenuEntries entries;
    Glib::RefPtr<Gtk::AccelGroup> keys;
};
constexpr const char* filledWith = "lq-filled-with";

/// The menu's entries, without the keys that have none, which are the menu's own.
void addItems(Gtk::MenuShell& menu, const MenuEntries& entries, const Glib::RefPtr<Gtk::AccelGroup>& keys) {
    for (const MenuEntry& entry : entries) {
        if (entry.title.empty() && entry.action)
            continue;
        Gtk::MenuItem& item = makeItem(entry, dynamic_cast<Gtk::MenuBar*>(&menu) != nullptr);
        if (entry.action)
            connectAction(menu, item, entry);
        // A menu without a group of keys, as one of a button or a list, shows none.
        for (const std::string& text : entry.keys) {
            const Gtk::AccelKey key(text);
            if (keys)
                item.add_accelerator("activate", keys, key.get_key(), key.get_mod(),
                                     &text == &entry.keys.front() ? Gtk::ACCEL_VISIBLE : Gtk::AccelFlags{});
        }
        if (!entry.children.empty()) {
            auto& submenu = *Gtk::make_managed<Gtk::Menu>();
            fillMenu(submenu, entry.children, keys);
            item.set_submenu(submenu);
        }
        menu.append(item);
        item.show();
    }
}

/// The place of the pointer on the screen, where there is one.
std::optional<std::array<int, 2>> pointerPlace(Gtk::Widget& widget) {
    GdkDisplay* const display = gtk_widget_get_display(widget.gobj());
    GdkSeat* const seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* const pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
        return std::nullopt;
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return std::array<int, 2>{x, y};
}

/// Where the pointer lay as a menu was placed under it, while it lies there still.
struct HeldPointer {
    std::optional<std::array<int, 2>> at;
};
constexpr const char* pointerHeld = "lq-pointer-held";

/// A menu placed, or built and placed anew, under a pointer that lies still would select the entry that comes to lie
/// under it, or none as an entry moves away from it, as though the reader had moved there, and lose the one that had
/// the focus: the pointer selects an entry only once it moves.
void holdThePointer(Gtk::Menu& menu) {
    auto* held = static_cast<HeldPointer*>(g_object_get_data(G_OBJECT(menu.gobj()), pointerHeld));
    if (!held) {
        held = new HeldPointer;
        g_object_set_data_full(G_OBJECT(menu.gobj()), pointerHeld, held,
                               [](gpointer data) { delete static_cast<HeldPointer*>(data); });
        const auto stillHeld = [held](double x, double y) {
            if (held->at && std::lround(x) == (*held->at)[0] && std::lround(y) == (*held->at)[1])
                return true;
            held->at.reset();
            return false;
        };
        menu.signal_motion_notify_event().connect(
            [stillHeld](GdkEventMotion* event) { return stillHeld(event->x_root, event->y_root); }, false);
        const auto crossed = [stillHeld](GdkEventCrossing* event) { return stillHeld(event->x_root, event->y_root); };
        menu.signal_enter_notify_event().connect(crossed, false);
        // Leaving an entry, as the menu moves away from under the pointer, would select none.
        menu.signal_leave_notify_event().connect(crossed, false);
        menu.signal_hide().connect([held] { held->at.reset(); });
    }
    held->at = pointerPlace(menu);
}

/// The menu's window keeps the size that it was placed in, and would not grow or shrink with its entries: it is given
/// their size, within the screen, and placed anew.
void placeAnew(Gtk::Menu& menu, const std::array<int, 3>& fitting) {
    GtkWidget* const toplevel = gtk_widget_get_toplevel(GTK_WIDGET(menu.gobj()));
    GtkRequisition natural{};
    gtk_widget_get_preferred_size(toplevel, nullptr, &natural);
    const int width = std::min(natural.width, fitting[0]);
    const int height = std::min(natural.height, fitting[1]);
    GdkWindow* const window = gtk_widget_get_window(toplevel);
    if (!window || (gdk_window_get_width(window) == width && gdk_window_get_height(window) == height))
        return;
    gdk_window_resize(window, width, height);
    gtk_menu_reposition(menu.gobj());
}

/// Builds a menu that shows anew for the screen and the text that it shows in now, as after a move to another monitor
/// or a change of the text's size while it is open: it would run off a smaller screen, and fitted again in place, its
/// titles and keys restyled anew would be measured in their new style only after the menu had taken its size. A menu
/// that the toolkit or the web view made, whose entries are not known here, has no keys to restyle, and is fitted
/// again in place. The entry that was selected is selected again, and the menu is placed anew within the screen.
void fillAnew(Gtk::Menu& menu) {
    const auto* const filling = static_cast<const Filling*>(g_object_get_data(G_OBJECT(menu.gobj()), filledWith));
    const std::array<int, 3>* const fitted = fittedOf(menu);
    const std::optional<std::array<int, 3>> fitting = fittingOf(menu);
    if (!menu.get_mapped() || !fitted || !fitting)
        return;
    // A menu fitted in place is measured in the style of its text only once the toolkit has restyled it.
    if (*fitted == *fitting)
        return placeAnew(menu, *fitting);
    const std::vector<Gtk::Widget*> items = menu.get_children();
    const auto selected = std::ranges::find(items, static_cast<Gtk::Widget*>(menu.get_selected_item()));
    const bool wasSelected = selected != items.end();
    const std::size_t row = selected - items.begin();
    holdThePointer(menu);
    if (filling) {
        for (Gtk::Widget* item : items)
            delete item;
        addItems(menu, filling->entries, filling->keys);
    }
    g_object_set_data(G_OBJECT(menu.gobj()), fittedTo, nullptr);
    fitToTheScreen(menu);
    if (const std::vector<Gtk::Widget*> anew = menu.get_children(); wasSelected && row < anew.size())
        menu.select_item(static_cast<Gtk::MenuItem&>(*anew[row]));
    placeAnew(menu, *fitting);
}

/// Fits each menu as it shows, and holds the pointer where it lies: for the emission of "show" by each widget.
gboolean fitShownMenu(GSignalInvocationHint*, guint, const GValue* parameters, gpointer) {
    if (GObject* const shown = static_cast<GObject*>(g_value_get_object(parameters)); GTK_IS_MENU(shown)) {
        Gtk::Menu& menu = *Glib::wrap(GTK_MENU(shown));
        holdThePointer(menu);
        fitToTheScreen(menu);
    }
    return true;
}

sigc::signal<void()>& screenOrTextChanged() {
    static sigc::signal<void()> changed;
    return changed;
}

/// Tells of each change of the screen's size or of the text's a few times, once the toolkit knows the new size: the
/// work area that the window manager leaves follows the screen's a little later, and the widgets' style the desktop's
/// text.
void tellOfChanges() {
    static const bool telling = [] {
        static sigc::connection looking;
        const auto lookAgain = [] {
            constexpr unsigned millisecondsApart = 200;
            constexpr int looks = 10;
            looking.disconnect();
            looking = Glib::signal_timeout().connect(
                [looked = 0]() mutable {
                    screenOrTextChanged().emit();
                    return ++looked < looks;
                },
                millisecondsApart);
        };
        const Glib::RefPtr<Gdk::Screen> screen = Gdk::Screen::get_default();
        screen->signal_monitors_changed().connect(lookAgain);
        screen->signal_size_changed().connect(lookAgain);
        const Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_for_screen(screen);
        settings->property_gtk_xft_dpi().signal_changed().connect(lookAgain);
        settings->property_gtk_font_name().signal_changed().connect(lookAgain);
        return true;
    }();
    static_cast<void>(telling);
}

} // namespace

sigc::connection followScreenAndText(const sigc::slot<void()>& refit) {
    tellOfChanges();
    return screenOrTextChanged().connect(refit);
}

void fitEveryMenu() {
    static const bool fitting = [] {
        g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, fitShownMenu, nullptr, nullptr);
        followScreenAndText([] {
            for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
                if (auto* const menu = dynamic_cast<Gtk::Menu*>(window->get_child()))
                    fillAnew(*menu);
            }
        });
        return true;
    }();
    static_cast<void>(fitting);
}

void fillMenu(Gtk::MenuShell& menu, const MenuEntries& entries, const Glib::RefPtr<Gtk::AccelGroup>& keys) {
    if (auto* const opens = dynamic_cast<Gtk::Menu*>(&menu)) {
        fitEveryMenu();
        auto* filling = static_cast<Filling*>(g_object_get_data(G_OBJECT(opens->gobj()), filledWith));
        if (!filling) {
            filling = new Filling{{}, keys};
            g_object_set_data_full(G_OBJECT(opens->gobj()), filledWith, filling,
                                   [](gpointer filled) { delete static_cast<Filling*>(filled); });
        }
        filling->entries.insert(filling->entries.end(), entries.begin(), entries.end());
    }
    for (const MenuEntry& entry : entries) {
        if (entry.title.empty() && entry.action && keys)
            connectKeyAlone(menu, entry, keys);
    }
    addItems(menu, entries, keys);
}

void showActionSheet(Gtk::Widget& anchor, const std::string& title, const MenuEntries& entries,
                     std::function<void()> closed) {
    auto* menu = new Gtk::Menu;
    fillMenu(*menu, entries);
    setAccessibleName(*menu, title);
    menu->signal_deactivate().connect([menu, closed = std::move(closed)] {
        if (closed)
            closed();
        postToMainThread([menu] { delete menu; });
    });

    // An action that a key or a screen reader started has no event of its own, and GTK wants one to find the seat.
    const ust::Owned<GdkEvent, gdk_event_free> trigger(gdk_event_new(GDK_KEY_PRESS));
    gdk_event_set_device(trigger.get(), anchor.get_display()->get_default_seat()->get_pointer()->gobj());
    menu->popup_at_widget(&anchor, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, trigger.get());

    // A screen reader misses an entry that is selected before the menu has appeared, and says the menu and its entry
    // again for an entry selected anew: the entry is selected once, as the menu has appeared.
    const auto chosen = std::ranges::find(entries, std::optional(true), &MenuEntry::chosen);
    const std::optional<std::size_t> chosenRow =
        chosen == entries.end() ? std::nullopt : std::optional<std::size_t>(chosen - entries.begin());
    const auto selectEntry = [menu, chosenRow] {
        if (!menu->get_visible() || menu->get_selected_item())
            return;
        if (chosenRow)
            menu->select_item(static_cast<Gtk::MenuItem&>(*menu->get_children().at(*chosenRow)));
        else
            menu->select_first();
    };
    constexpr unsigned millisecondsToAppear = 200;
    Glib::signal_timeout().connect_once(sigc::track_obj(selectEntry, *menu), millisecondsToAppear);
    // A key pressed sooner moves on from the entry, as it would have once the menu had appeared.
    menu->signal_key_press_event().connect(
        [selectEntry](GdkEventKey*) {
            selectEntry();
            return false;
        },
        false);
}

} // namespace lq
