#include "shell/keys_below.h"

#include "shell/router.h"

#include <gtk/gtk.h>

namespace lq::keysBelow {
namespace {

GdkModifierType modifiersOf(const GdkEventKey& event) {
    return GdkModifierType(event.state & gtk_accelerator_get_default_mod_mask());
}

} // namespace

bool goesOver(const GdkEventKey& event) {
    return modifiersOf(event) == GDK_CONTROL_MASK &&
           (event.keyval == GDK_KEY_i || event.keyval == GDK_KEY_I || event.keyval == GDK_KEY_space);
}

bool isBelow(const GdkEventKey& event) {
    const guint key = gdk_keyval_to_lower(event.keyval);
    for (GSList* group = gtk_accel_groups_from_object(G_OBJECT(LQRouter::instance().window().gobj())); group;
         group = group->next) {
        guint found = 0;
        if (gtk_accel_group_query(GTK_ACCEL_GROUP(group->data), key, modifiersOf(event), &found) && found > 0)
            return true;
    }
    return false;
}

bool holdsControlBelow(const GdkEventKey& event) {
    return (modifiersOf(event) & GDK_CONTROL_MASK) != 0 && isBelow(event);
}

bool takenOver(GtkWindow* over, GdkEventKey& event) {
    if (gtk_window_activate_key(over, &event))
        return true;
    GtkWidget* const focus = gtk_window_get_focus(over);
    return focus && !GTK_IS_RANGE(focus) && gtk_window_propagate_key_event(over, &event);
}

bool activate(const GdkEventKey& event) {
    return gtk_accel_groups_activate(G_OBJECT(LQRouter::instance().window().gobj()), event.keyval, modifiersOf(event));
}

} // namespace lq::keysBelow
