#include "platform/tile_extents.h"

#include "platform/told_extents.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <climits>

namespace lq {
namespace {

Extents& toolkitsExtents() {
    static Extents extents = nullptr;
    return extents;
}

/// How far the adjustment has scrolled, or 0 without one.
int scrolledBy(GtkAdjustment* position) {
    return position ? static_cast<int>(gtk_adjustment_get_value(position)) : 0;
}

void drawnExtents(AtkComponent* tile, gint* x, gint* y, gint* width, gint* height, AtkCoordType coordinates) {
    toolkitsExtents()(tile, x, y, width, height, coordinates);
    // A tile out of sight has no place, which the toolkit tells as the least of numbers.
    if (!x || !y || *x == G_MININT || *y == G_MININT)
        return;
    AtkObject* const grid = atk_object_get_parent(ATK_OBJECT(tile));
    GtkWidget* const widget = GTK_IS_ACCESSIBLE(grid) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(grid)) : nullptr;
    if (!GTK_IS_SCROLLABLE(widget))
        return;
    *x -= scrolledBy(gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(widget)));
    *y -= scrolledBy(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(widget)));
}

/// The kind of a grid's tiles, which the toolkit keeps to itself: that of the first tile of a grid of one.
GType tileKind() {
    GtkListStore* const rows = gtk_list_store_new(1, G_TYPE_STRING);
    GtkTreeIter row;
    gtk_list_store_insert_with_values(rows, &row, 0, 0, "", -1);
    GtkWidget* const grid = g_object_ref_sink(gtk_icon_view_new_with_model(GTK_TREE_MODEL(rows)));
    g_object_unref(rows);
    AtkObject* const tile = atk_object_ref_accessible_child(gtk_widget_get_accessible(grid), 0);
    const GType kind = tile ? G_OBJECT_TYPE(tile) : G_TYPE_INVALID;
    if (tile)
        g_object_unref(tile);
    gtk_widget_destroy(grid);
    g_object_unref(grid);
    return kind;
}

} // namespace

void tellTilesWhereTheyAreDrawn() {
    const GType kind = tileKind();
    if (kind == G_TYPE_INVALID)
        return;
    if (const Extents toolkits = tellPlacesBy(g_type_class_peek(kind), drawnExtents))
        toolkitsExtents() = toolkits;
}

} // namespace lq
