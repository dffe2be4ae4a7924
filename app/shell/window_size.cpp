#include "shell/window_size.h"

#include "shell/label_layout.h"
#include "shell/widgets.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace lq {
namespace {

/// The least size that `window`'s content asks for, its height at the width that it gets within `roomWidth`: text
/// that wraps, as an alert's does, takes more lines as the window narrows, and in large text more than the screen.
WindowSize leastSizeOf(GtkWindow* window, int roomWidth) {
    WindowSize least;
    int natural = 0;
    gtk_widget_get_preferred_width(GTK_WIDGET(window), &least.width, &natural);
    // The size that the window asks for, as its default size does, but no narrower than its content needs.
    WindowSize asked;
    gtk_window_get_size(window, &asked.width, &asked.height);
    const int width = std::max(least.width, std::min(asked.width, roomWidth));
    gtk_widget_get_preferred_height_for_width(GTK_WIDGET(window), width, &least.height, &natural);
    return least;
}

/// A label that may be narrowed to fit its window within the screen.
struct Label {
    GtkLabel* label;
    /// A tab's or a dialog button's title keeps to its line, cut short, and leaves the room to the page or the view
    /// above it, which the screen's height may hardly hold; the screen reader says its whole name.
    bool keepsToItsLine;
};

/// Each tab label of a notebook, which is no child of it; nothing for any other widget.
template <class Visit>
void forEachTabOf(GtkWidget* widget, Visit visit) {
    if (!GTK_IS_NOTEBOOK(widget))
        return;
    GtkNotebook* const notebook = GTK_NOTEBOOK(widget);
    for (int page = 0, pages = gtk_notebook_get_n_pages(notebook); page < pages; ++page) {
        if (GtkWidget* const tab = gtk_notebook_get_tab_label(notebook, gtk_notebook_get_nth_page(notebook, page)))
            visit(tab);
    }
}

/// The visible labels within `widget` that lay out their text at a width of their own, which a container with a
/// scrollbar across does not ask for.
void collectLabels(GtkWidget* widget, std::vector<Label>& labels, bool keepsToItsLine = false) {
    if (!gtk_widget_get_visible(widget))
        return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (GTK_IS_DIALOG(widget))
        if (GtkWidget* const buttons = gtk_dialog_get_action_area(GTK_DIALOG(widget)))
            collectLabels(buttons, labels, true);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (GTK_IS_LABEL(widget)) {
        // A dialog's buttons are met first as such, and again within its content area.
        if (std::ranges::none_of(labels, [widget](const Label& met) { return GTK_WIDGET(met.label) == widget; }))
            labels.push_back({GTK_LABEL(widget), keepsToItsLine});
    } else if (GTK_IS_SCROLLED_WINDOW(widget)) {
        GtkPolicyType across = GTK_POLICY_NEVER;
        gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(widget), &across, nullptr);
        if (across != GTK_POLICY_NEVER)
            return;
    }
    if (GTK_IS_OVERLAY(widget)) {
        // What an overlay draws over its child asks for no width of the window.
        if (GtkWidget* const child = gtk_bin_get_child(GTK_BIN(widget)))
            collectLabels(child, labels, keepsToItsLine);
        return;
    }
    if (GTK_IS_CONTAINER(widget)) {
        // A notebook's tabs are no children of it, and count for its width.
        forEachTabOf(widget, [&](GtkWidget* tab) { collectLabels(tab, labels, true); });
        GList* const children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* each = children; each; each = each->next)
            collectLabels(static_cast<GtkWidget*>(each->data), labels, keepsToItsLine);
        g_list_free(children);
    }
}

/// Gives every label within `widget` that was narrowed its own layout back, hidden ones and a dialog's buttons too.
void unnarrowLabelsOf(GtkWidget* widget) {
    if (GTK_IS_LABEL(widget)) {
        giveLayoutBack(GTK_LABEL(widget));
    } else if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { unnarrowLabelsOf(child); }, nullptr);
        // A notebook's tabs are no children of it.
        forEachTabOf(widget, unnarrowLabelsOf);
    }
}

int leastWidthOf(GtkWidget* widget) {
    int least = 0;
    int natural = 0;
    gtk_widget_get_preferred_width(widget, &least, &natural);
    return least;
}

/// Draws the text of a label that wraps within a word smaller, where its widest letter alone is wider than `room`, as
/// a title's is on a small screen in very large text: a letter cannot be broken, and would hold the window wider than
/// the screen.
void drawLettersWithin(GtkLabel* label, int room) {
    // In hundredths, and a few times over, since a text drawn smaller is not narrower in proportion to the last step.
    constexpr double steps = 100;
    constexpr int tries = 4;
    double scale = 1;
    for (int tried = 0; tried < tries; ++tried) {
        const int least = leastWidthOf(GTK_WIDGET(label));
        if (least <= room || least <= 0)
            return;
        scale = std::floor(steps * scale * room / least) / steps;
        if (scale <= 0)
            return;
        drawScaled(label, scale);
    }
}

/// Draws the text of a label that its window narrows smaller, where a word of it is wider than `room`, as small as
/// keeps its words whole, down to `least`: broken within it, a word reads as two. A button's one word ("Download")
/// took three lines of the largest text at twice the scale, and the button stood taller than the screen; a library's
/// name in a book's details read "To-wn Library". Where even `least` is too large, the text is broken within its
/// words, drawn smaller only where a letter of it is wider than the room.
void drawWordsWithin(GtkLabel* label, int room, double least) {
    const double scale =
        largestScaleWithin(gtk_label_get_layout(label), scaledOver(ownAttributesOf(label)), room).value_or(1);
    if (scale >= 1)
        return;
    if (scale >= least)
        drawScaled(label, scale);
    else
        drawLettersWithin(label, room);
}

/// Lets the labels that make `window` wider than `room`, as a word or a number does in very large text, take more
/// lines at the width that the room leaves them, drawn smaller where a word of them is wider than that: the widest
/// first, until the window fits.
/// A label in a window that fits keeps its one line, so ordinary sizes look as before.
void narrowLabelsTo(GtkWindow* window, int room) {
    if (leastWidthOf(GTK_WIDGET(window)) <= room)
        return;
    std::vector<Label> labels;
    collectLabels(GTK_WIDGET(window), labels);
    for (std::size_t tries = 0; tries < labels.size(); ++tries) {
        const int least = leastWidthOf(GTK_WIDGET(window));
        if (least <= room)
            return;
        const Label* widest = nullptr;
        int widestWidth = 0;
        for (const Label& label : labels) {
            if (const int width = leastWidthOf(GTK_WIDGET(label.label)); width > widestWidth) {
                widest = &label;
                widestWidth = width;
            }
        }
        // What the window holds beside the label keeps its width.
        const int left = widestWidth - (least - room);
        if (!widest || left <= 0)
            return;
        GtkLabel* const label = widest->label;
        keepLayoutOf(label);
        if (widest->keepsToItsLine) {
            gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
        } else {
            setWrapMode(*Glib::wrap(label), Pango::WRAP_WORD_CHAR);
        }
        // A label cut short or wrapped asks for a letter's width; the room that is left is all that it may have.
        gtk_label_set_width_chars(label, -1);
        gtk_widget_set_size_request(GTK_WIDGET(label), left, -1);
        // A button's title keeps its words whole however small that draws it, or the button grows past the screen.
        if (!widest->keepsToItsLine)
            drawWordsWithin(label, left,
                            gtk_widget_get_ancestor(GTK_WIDGET(label), GTK_TYPE_BUTTON) ? 0 : leastWholeWordScale);
        if (leastWidthOf(GTK_WIDGET(label)) >= widestWidth)
            return;
    }
}

/// The texts of the labels within `widget`, in their order, each after a space.
void appendLabelsOf(GtkWidget* widget, std::string& text) {
    if (GTK_IS_LABEL(widget) && gtk_widget_get_visible(widget)) {
        text += text.empty() ? "" : " ";
        text += gtk_label_get_text(GTK_LABEL(widget));
    } else if (GTK_IS_CONTAINER(widget)) {
        GList* const children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* each = children; each; each = each->next)
            appendLabelsOf(static_cast<GtkWidget*>(each->data), text);
        g_list_free(children);
    }
}

/// Moves a dialog's view that scrolls by the arrow keys, once Tab has brought the focus to it, as the toolkit moves it
/// by the page keys, Home and End: the arrows would take the focus on to a button instead.
gboolean scrollByArrow(GtkWidget* scrolled, GdkEventKey* key, gpointer) {
    if (key->keyval != GDK_KEY_Up && key->keyval != GDK_KEY_Down)
        return FALSE;
    GtkAdjustment* const place = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    const double step = gtk_adjustment_get_step_increment(place);
    gtk_adjustment_set_value(place, gtk_adjustment_get_value(place) + (key->keyval == GDK_KEY_Up ? -step : step));
    return TRUE;
}

/// Puts what `window` holds into a view that scrolls, so that the window can be smaller than its content: the
/// toolkit makes no window smaller than what its content asks for, and a stock dialog may ask for more than a small
/// screen at a large scale has room for. A dialog's buttons stay outside it, in sight.
void scrollContentOf(GtkWindow* window) {
    GtkWidget* const scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_widget_show(scrolled);
    if (!GTK_IS_DIALOG(window)) {
        // The window's screens keep to its width, their words narrowed as the window's are, and scroll up and down
        // alone: a view that scrolls across, too, let a screen be wider than the window, as My Books' words for a
        // search that matched nothing were, and hang off the screen's edge.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        GtkWidget* const content = gtk_bin_get_child(GTK_BIN(window));
        if (!content || GTK_IS_SCROLLED_WINDOW(content))
            return static_cast<void>(gtk_widget_destroy(scrolled));
        g_object_ref(content);
        gtk_container_remove(GTK_CONTAINER(window), content);
        gtk_container_add(GTK_CONTAINER(scrolled), content);
        gtk_container_add(GTK_CONTAINER(window), scrolled);
        g_object_unref(content);
        return;
    }
    // A dialog's words, as an alert's, take no focus of their own: the view does, so that the keyboard can read on.
    gtk_widget_set_can_focus(scrolled, TRUE);
    g_signal_connect(scrolled, "key-press-event", G_CALLBACK(scrollByArrow), nullptr);
    // A dialog's content area holds its button row too, at its end.
    GtkBox* const area = GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(window)));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* const buttons = gtk_dialog_get_action_area(GTK_DIALOG(window));
    G_GNUC_END_IGNORE_DEPRECATIONS
    GList* const children = gtk_container_get_children(GTK_CONTAINER(area));
    const auto staysInPlace = [buttons](GtkWidget* child) {
        return child == buttons || (buttons && gtk_widget_is_ancestor(buttons, child)) || GTK_IS_SCROLLED_WINDOW(child);
    };
    // A dialog whose content scrolls already, as a settings sheet's or one fitted before does, gets no empty view,
    // which would take its height from the content.
    bool movesAny = false;
    for (GList* each = children; each; each = each->next)
        movesAny = movesAny || !staysInPlace(static_cast<GtkWidget*>(each->data));
    if (!movesAny) {
        g_list_free(children);
        return static_cast<void>(gtk_widget_destroy(scrolled));
    }
    GtkWidget* const moved = gtk_box_new(GTK_ORIENTATION_VERTICAL, gtk_box_get_spacing(area));
    gtk_widget_show(moved);
    gtk_container_add(GTK_CONTAINER(scrolled), moved);
    for (GList* each = children; each; each = each->next) {
        auto* const child = static_cast<GtkWidget*>(each->data);
        if (staysInPlace(child))
            continue;
        gboolean expand = FALSE;
        gboolean fill = FALSE;
        guint padding = 0;
        GtkPackType packing = GTK_PACK_START;
        gtk_box_query_child_packing(area, child, &expand, &fill, &padding, &packing);
        g_object_ref(child);
        gtk_container_remove(GTK_CONTAINER(area), child);
        gtk_box_pack_start(GTK_BOX(moved), child, expand, fill, padding);
        gtk_box_set_child_packing(GTK_BOX(moved), child, expand, fill, padding, packing);
        g_object_unref(child);
    }
    // Beside a list, which scrolls in place, the rest takes no more than its own height: the list has the room left.
    bool besideAList = false;
    for (GList* each = children; each; each = each->next)
        besideAList = besideAList || (GTK_IS_SCROLLED_WINDOW(each->data) && each->data != buttons);
    g_list_free(children);
    gtk_box_pack_start(area, scrolled, !besideAList, TRUE, 0);
    gtk_box_reorder_child(area, scrolled, 0);
    // A screen reader says of an alert only the words that are in sight as it comes, and of the view that Tab reaches
    // its name: the view is named by all its words.
    std::string words;
    appendLabelsOf(moved, words);
    atk_object_set_name(gtk_widget_get_accessible(scrolled), words.c_str());
}

/// The row of a dialog's buttons; none for another window.
GtkWidget* buttonsOf(GtkWindow* window) {
    if (!GTK_IS_DIALOG(window))
        return nullptr;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return gtk_dialog_get_action_area(GTK_DIALOG(window));
    G_GNUC_END_IGNORE_DEPRECATIONS
}

/// Sets a dialog's buttons one above another, where side by side they are wider than `room`: in large text a row of
/// three is wider than the screen, and no view that scrolls may hold them, since they must stay in sight.
void stackButtonsOf(GtkWindow* window, int room) {
    GtkWidget* const buttons = buttonsOf(window);
    if (!buttons || !GTK_IS_ORIENTABLE(buttons) ||
        gtk_orientable_get_orientation(GTK_ORIENTABLE(buttons)) != GTK_ORIENTATION_HORIZONTAL)
        return;
    int least = 0;
    int natural = 0;
    gtk_widget_get_preferred_width(buttons, &least, &natural);
    if (least > room)
        gtk_orientable_set_orientation(GTK_ORIENTABLE(buttons), GTK_ORIENTATION_VERTICAL);
}

/// Draws a dialog's buttons no larger than the window's bars, where with them the dialog is higher than `room`: in the
/// largest text the file chooser's two buttons, one above the other, were higher than a small screen, and the last
/// stood below its foot with the chooser's list left a strip.
void boundButtonsOf(GtkWindow* window, int room) {
    GtkWidget* const buttons = buttonsOf(window);
    GtkRequisition lowest{};
    gtk_widget_get_preferred_size(GTK_WIDGET(window), &lowest, nullptr);
    if (buttons && lowest.height > room)
        gtk_style_context_add_class(gtk_widget_get_style_context(buttons), "sheet-bar");
}

/// What a window may take of `area` within its frame.
WindowSize roomIn(const GdkRectangle& area, WindowSize frame) {
    return sizeWithin({area.width, area.height}, {area.width, area.height}, frame);
}

/// Asks `window` to be no larger than `area`, frame and all, and gives the size that it asked for.
WindowSize resizeWithin(GtkWindow* window, const GdkRectangle& area, WindowSize frame) {
    WindowSize size;
    gtk_window_get_size(window, &size.width, &size.height);
    const WindowSize fitted = sizeWithin(size, {area.width, area.height}, frame);
    // A window that may not be resized, as an alert, is as large as its content would like, whatever size it is
    // asked to be: one larger than the work area is let be resized, or a window manager holds it at the screen's
    // size and its frame, or its last button, is cut off.
    if (fitted != size) {
        gtk_window_set_resizable(window, TRUE);
        gtk_window_resize(window, fitted.width, fitted.height);
    }
    return fitted;
}

/// Moves `window`, of `size` within `frame`, where it reaches beyond `area`.
void moveWithin(GtkWindow* window, const GdkRectangle& area, WindowSize frame, WindowSize size) {
    if (!gtk_widget_get_mapped(GTK_WIDGET(window)))
        return;
    // The toolkit will not make a window smaller than its content needs; what is left over hangs off the far side.
    int x = 0;
    int y = 0;
    gtk_window_get_position(window, &x, &y);
    const auto within = [](int at, int start, int room, int taken) {
        return std::max(start, std::min(at, start + room - taken));
    };
    const int placedX = within(x, area.x, area.width, size.width + frame.width);
    const int placedY = within(y, area.y, area.height, size.height + frame.height);
    if (placedX != x || placedY != y)
        gtk_window_move(window, placedX, placedY);
}

/// Makes `window` no larger than its work area, and moves it, frame and all, within it.
void fitWithinWorkArea(GtkWindow* window) {
    const std::optional<GdkRectangle> area = workAreaOf(window);
    if (!area)
        return;
    const WindowSize frame = frameOf(window);
    const WindowSize room = roomIn(*area, frame);
    stackButtonsOf(window, room.width);
    boundButtonsOf(window, room.height);
    narrowLabelsTo(window, room.width);
    // The toolkit makes no window lower than its content's height at its least width, which may be more than the
    // height at the width that it gets, as a wrapped count of places found is.
    GtkRequisition lowest{};
    gtk_widget_get_preferred_size(GTK_WIDGET(window), &lowest, nullptr);
    if (const WindowSize least = leastSizeOf(window, room.width);
        least.width > room.width || least.height > room.height || lowest.height > room.height)
        scrollContentOf(window);
    moveWithin(window, *area, frame, resizeWithin(window, *area, frame));
}

/// The least width of a window that was last found too wide.
constexpr const char* narrowing = "lq-narrowed-at";

/// Narrows the labels of a window that its content has made wider than its work area since it was fitted, as a
/// notebook does that adds its arrows once its tabs are laid out, and makes the window fit again.
gboolean narrowAgain(gpointer window) {
    if (const std::optional<GdkRectangle> area = workAreaOf(GTK_WINDOW(window))) {
        const WindowSize frame = frameOf(GTK_WINDOW(window));
        narrowLabelsTo(GTK_WINDOW(window), roomIn(*area, frame).width);
        resizeWithin(GTK_WINDOW(window), *area, frame);
    }
    return G_SOURCE_REMOVE;
}

/// The height of a window that was last found too high, and fitted again; and the width of one too wide.
constexpr const char* refitting = "lq-refitted-at";
constexpr const char* refittingWidth = "lq-refitted-at-width";

/// A window whose place is to be looked at once it has its new size.
constexpr const char* placing = "lq-placing";

/// Moves a window within its work area that a new size has left beyond it: a window manager that placed it at the size
/// it first asked for, as the file chooser's remembered one, keeps it there as it is made smaller, off the screen's
/// edge.
gboolean placeAgain(gpointer window) {
    g_object_set_data(G_OBJECT(window), placing, nullptr);
    if (const std::optional<GdkRectangle> area = workAreaOf(GTK_WINDOW(window))) {
        WindowSize size;
        gtk_window_get_size(GTK_WINDOW(window), &size.width, &size.height);
        moveWithin(GTK_WINDOW(window), *area, frameOf(GTK_WINDOW(window)), size);
    }
    return G_SOURCE_REMOVE;
}

gboolean fitAgainNow(gpointer window) {
    fitWithinWorkArea(GTK_WINDOW(window));
    return G_SOURCE_REMOVE;
}

void whenAllocated(GtkWidget* widget, GdkRectangle* allocation, gpointer) {
    const std::optional<GdkRectangle> area = workAreaOf(GTK_WINDOW(widget));
    if (!area)
        return;
    const WindowSize room = roomIn(*area, frameOf(GTK_WINDOW(widget)));
    if (gtk_widget_get_mapped(widget) && !g_object_get_data(G_OBJECT(widget), placing)) {
        g_object_set_data(G_OBJECT(widget), placing, GINT_TO_POINTER(1));
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, placeAgain, g_object_ref(widget), g_object_unref);
    }
    // A window that fitted as it showed may grow past the screen with its content, as the search's sheet does once
    // its count of places found wraps in very large text: it is fitted again, once for each height that is too high,
    // and not while the toolkit lays it out.
    // So too a window that its content once made wider than the screen, and that could be narrower now: a settings
    // sheet whose names come to stand above their controls as the desktop's text grows.
    const bool tooHigh = allocation->height > room.height &&
                         GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), refitting)) != allocation->height;
    const bool tooWide = allocation->width > room.width &&
                         GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), refittingWidth)) != allocation->width;
    if (tooHigh || tooWide) {
        g_object_set_data(G_OBJECT(widget), refitting, GINT_TO_POINTER(allocation->height));
        g_object_set_data(G_OBJECT(widget), refittingWidth, GINT_TO_POINTER(allocation->width));
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, fitAgainNow, g_object_ref(widget), g_object_unref);
    }
    const int least = leastWidthOf(widget);
    if (least <= room.width)
        return;
    // Once for each width that is too wide, and not while the toolkit lays the window out.
    if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), narrowing)) == least)
        return;
    g_object_set_data(G_OBJECT(widget), narrowing, GINT_TO_POINTER(least));
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, narrowAgain, g_object_ref(widget), g_object_unref);
}

/// A window shown where the window manager placed it, which is then fitted once more.
gboolean whenPlaced(GtkWidget* widget, GdkEvent*, gpointer) {
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(&whenPlaced), nullptr);
    fitWithinWorkArea(GTK_WINDOW(widget));
    return FALSE;
}

/// Gives the labels of `window` their own layout back: a label narrowed for a smaller screen or larger text takes its
/// width again. The window is laid out anew, and its labels narrowed again as it is allocated where it is still too
/// wide.
gboolean giveLabelsBack(gpointer window) {
    unnarrowLabelsOf(GTK_WIDGET(window));
    g_object_set_data(G_OBJECT(window), narrowing, nullptr);
    gtk_widget_queue_resize(GTK_WIDGET(window));
    return G_SOURCE_REMOVE;
}

void giveLabelsBackSoon(GtkWidget* window) {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, giveLabelsBack, g_object_ref(window), g_object_unref);
}

/// The window's labels are measured in the new text only once its style, and theirs, have been updated.
void restyled(GtkWidget* window, gpointer) {
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(&restyled), nullptr);
    giveLabelsBackSoon(window);
}

/// Once the screen or the size of the desktop's text has changed, each window that shows has its labels given back
/// their own layout.
void fitAgain(bool restyles) {
    GList* const windows = gtk_window_list_toplevels();
    for (GList* each = windows; each; each = each->next) {
        GtkWidget* const window = GTK_WIDGET(each->data);
        if (gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_TOPLEVEL || !gtk_widget_get_visible(window))
            continue;
        if (!restyles)
            giveLabelsBackSoon(window);
        else if (!g_signal_handler_find(window, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                        reinterpret_cast<gpointer>(&restyled), nullptr))
            g_signal_connect(window, "style-updated", G_CALLBACK(restyled), nullptr);
    }
    g_list_free(windows);
}

gboolean whenMapped(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    GObject* const object = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (GTK_IS_WINDOW(object) && gtk_window_get_window_type(GTK_WINDOW(object)) == GTK_WINDOW_TOPLEVEL) {
        fitWithinWorkArea(GTK_WINDOW(object));
        if (!g_signal_handler_find(object, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(&whenPlaced),
                                   nullptr))
            g_signal_connect(object, "map-event", G_CALLBACK(whenPlaced), nullptr);
        if (!g_signal_handler_find(object, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                   reinterpret_cast<gpointer>(&whenAllocated), nullptr))
            g_signal_connect(object, "size-allocate", G_CALLBACK(whenAllocated), nullptr);
    }
    return TRUE;
}

/// What the window manager's own frame adds around `window`, once the window shows with it; none before.
std::optional<WindowSize> ownFrameOf(GtkWindow* window) {
    GdkWindow* const shown = gtk_widget_get_window(GTK_WIDGET(window));
    if (!shown || !gtk_widget_get_mapped(GTK_WIDGET(window)))
        return std::nullopt;
    GdkRectangle framed{};
    gdk_window_get_frame_extents(shown, &framed);
    const int width = framed.width - gdk_window_get_width(shown);
    const int height = framed.height - gdk_window_get_height(shown);
    if (width < 0 || height < 0 || (width == 0 && height == 0))
        return std::nullopt;
    return WindowSize{width, height};
}

} // namespace

WindowSize frameOf(GtkWindow* window) {
    if (const std::optional<WindowSize> own = ownFrameOf(window))
        return *own;
    // The window manager frames a dialog as it frames the window that it stands over, in the program's pixels: at
    // twice the scale a third of the usual frame's height.
    for (GtkWindow* parent = gtk_window_get_transient_for(window); parent;
         parent = gtk_window_get_transient_for(parent))
        if (const std::optional<WindowSize> framed = ownFrameOf(parent))
            return *framed;
    return usualFrame;
}

std::optional<GdkRectangle> workAreaOf(GtkWindow* window) {
    GdkDisplay* const display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkWindow* const shown = gtk_widget_get_window(GTK_WIDGET(window));
    GdkMonitor* monitor = shown ? gdk_display_get_monitor_at_window(display, shown) : nullptr;
    if (!monitor)
        monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return std::nullopt;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    if (area.width <= 0 || area.height <= 0)
        return std::nullopt;
    return area;
}

WindowSize sizeWithin(WindowSize wanted, WindowSize workArea, WindowSize frame) {
    const auto within = [](int want, int room, int taken) { return std::clamp(room - taken, 1, std::max(want, 1)); };
    return {within(wanted.width, workArea.width, frame.width), within(wanted.height, workArea.height, frame.height)};
}

void fitFirstSize(Gtk::Window& window, WindowSize wanted) {
    // The work area is told in the window's pixels, which the desktop's scale makes larger.
    const std::optional<GdkRectangle> area = workAreaOf(window.gobj());
    const WindowSize first = area ? sizeWithin(wanted, {area->width, area->height}, usualFrame) : wanted;
    window.set_default_size(first.width, first.height);
}

} // namespace lq

namespace lq {

void keepWindowsWithinTheScreen() {
    static const gulong hook = [] {
        g_type_class_unref(g_type_class_ref(GTK_TYPE_WINDOW));
        const auto restyles = G_CALLBACK(+[] { fitAgain(true); });
        if (GtkSettings* const settings = gtk_settings_get_default()) {
            g_signal_connect_swapped(settings, "notify::gtk-font-name", restyles, nullptr);
            g_signal_connect_swapped(settings, "notify::gtk-xft-dpi", restyles, nullptr);
        }
        const auto resizes = G_CALLBACK(+[] { fitAgain(false); });
        if (GdkScreen* const screen = gdk_screen_get_default()) {
            g_signal_connect_swapped(screen, "monitors-changed", resizes, nullptr);
            g_signal_connect_swapped(screen, "size-changed", resizes, nullptr);
        }
        return g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, whenMapped, nullptr, nullptr);
    }();
    static_cast<void>(hook);
}

} // namespace lq
