#include "platform/focus_told.h"

#include <gtk/gtk.h>

namespace lq {
namespace {

/// The check that is to come of a window's focus, once the toolkit has recorded it.
constexpr const char* checking = "lq-focus-told-check";

/// Long enough for the toolkit's steps, which wait for the program to be idle, and short enough that a screen reader
/// that found nothing focused asks again soon.
constexpr guint checkDelay = 250;

/// Whether the control with the keyboard's focus in an active window is told as focused: a control that hands its
/// focus on to an accessible of its own, as a list to its row, is told through that one.
bool focusUntold(GtkWindow* window) {
    GtkWidget* const focus = gtk_window_get_focus(window);
    if (!focus || !gtk_window_is_active(window) || !gtk_widget_has_focus(focus) || !gtk_widget_get_mapped(focus))
        return false;
    AtkObject* const accessible = gtk_widget_get_accessible(focus);
    if (!accessible || g_object_get_data(G_OBJECT(accessible), "gail-focus-object"))
        return false;
    AtkStateSet* const states = atk_object_ref_state_set(accessible);
    const bool told = atk_state_set_contains_state(states, ATK_STATE_FOCUSED);
    g_object_unref(states);
    return !told;
}

gboolean tellFocus(gpointer window) {
    g_object_set_data(G_OBJECT(window), checking, nullptr);
    if (!focusUntold(GTK_WINDOW(window)))
        return G_SOURCE_REMOVE;
    // The toolkit records the focus where a control receives it: the control that has it receives it again.
    GtkWidget* const focus = gtk_window_get_focus(GTK_WINDOW(window));
    GdkEvent* const event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.type = GDK_FOCUS_CHANGE;
    event->focus_change.in = TRUE;
    if (GdkWindow* const shown = gtk_widget_get_window(focus))
        event->focus_change.window = static_cast<GdkWindow*>(g_object_ref(shown));
    gtk_widget_send_focus_change(focus, event);
    gdk_event_free(event);
    return G_SOURCE_REMOVE;
}

/// Looks at the focus once it has stayed a while: each move puts the check off, so that the last one is looked at.
void checkSoon(GtkWindow* window) {
    if (const guint planned = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(window), checking)))
        g_source_remove(planned);
    // After the toolkit's own steps, which run when the program is idle.
    const guint check = g_timeout_add_full(G_PRIORITY_LOW, checkDelay, tellFocus, g_object_ref(window), g_object_unref);
    g_object_set_data(G_OBJECT(window), checking, GUINT_TO_POINTER(check));
}

/// For the emission of "set-focus" by a window.
gboolean focusMoved(GSignalInvocationHint*, guint, const GValue* parameters, gpointer) {
    checkSoon(GTK_WINDOW(g_value_get_object(parameters)));
    return TRUE;
}

} // namespace

void keepFocusTold() {
    static const bool hooked = [] {
        g_type_class_unref(g_type_class_ref(GTK_TYPE_WINDOW));
        g_signal_add_emission_hook(g_signal_lookup("set-focus", GTK_TYPE_WINDOW), 0, focusMoved, nullptr, nullptr);
        return true;
    }();
    static_cast<void>(hooked);
}

} // namespace lq
