#include "platform/viewport_extents.h"

#include "platform/told_extents.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

namespace lq {
namespace {

Extents& toolkitsExtents() {
    static Extents extents = nullptr;
    return extents;
}

void drawnExtents(AtkComponent* control, gint* x, gint* y, gint* width, gint* height, AtkCoordType coordinates) {
    toolkitsExtents()(control, x, y, width, height, coordinates);
    // The toolkit tells a control out of sight by the least of numbers.
    if (!x || !y || *x != G_MININT || *y != G_MININT || coordinates == ATK_XY_PARENT)
        return;
    GtkWidget* const widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(control));
    GtkWidget* const view = widget ? gtk_widget_get_ancestor(widget, GTK_TYPE_VIEWPORT) : nullptr;
    if (!view || !gtk_widget_is_drawable(widget))
        return;
    // Where the control stands in what the view shows, through every window between them, as it is scrolled.
    int left = 0;
    int top = 0;
    if (!gtk_widget_translate_coordinates(widget, view, 0, 0, &left, &top))
        return;
    const int shownWidth = gtk_widget_get_allocated_width(view);
    const int shownHeight = gtk_widget_get_allocated_height(view);
    if (left + gtk_widget_get_allocated_width(widget) < 0 || top + gtk_widget_get_allocated_height(widget) < 0 ||
        left > shownWidth || top > shownHeight)
        return;
    GtkWidget* const window = gtk_widget_get_toplevel(widget);
    int inWindowX = 0;
    int inWindowY = 0;
    if (!gtk_widget_translate_coordinates(widget, window, 0, 0, &inWindowX, &inWindowY))
        return;
    if (coordinates == ATK_XY_SCREEN) {
        int originX = 0;
        int originY = 0;
        gdk_window_get_origin(gtk_widget_get_window(window), &originX, &originY);
        inWindowX += originX;
        inWindowY += originY;
    }
    *x = inWindowX;
    *y = inWindowY;
}

/// Gives `kind`, and each kind made from it so far that tells its place as the toolkit's controls do, the place
/// where it is drawn. A kind made later takes it from the kind it is made from.
void tellDrawnPlaces(GType kind) {
    gpointer const type = g_type_class_ref(kind);
    // A kind with a way of its own keeps it.
    if (placesToldBy(type) == toolkitsExtents())
        tellPlacesBy(type, drawnExtents);
    guint count = 0;
    GType* const kinds = g_type_children(kind, &count);
    for (guint index = 0; index < count; ++index)
        tellDrawnPlaces(kinds[index]);
    g_free(kinds);
    g_type_class_unref(type);
}

} // namespace

void tellControlsInViewsWhereTheyAreDrawn() {
    if (toolkitsExtents())
        return;
    gpointer const type = g_type_class_ref(GTK_TYPE_WIDGET_ACCESSIBLE);
    // The lists' and the text fields' kinds are made as their first control is, maybe after this.
    for (const GType kind : {GTK_TYPE_TREE_VIEW_ACCESSIBLE, GTK_TYPE_TEXT_VIEW_ACCESSIBLE})
        g_type_class_unref(g_type_class_ref(kind));
    if ((toolkitsExtents() = placesToldBy(type)))
        tellDrawnPlaces(GTK_TYPE_WIDGET_ACCESSIBLE);
    g_type_class_unref(type);
}

} // namespace lq
