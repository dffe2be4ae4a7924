#include "shell/label_layout.h"

namespace lq {
namespace {

struct LabelLayout {
    bool wraps;
    PangoWrapMode wrapMode;
    PangoEllipsizeMode ellipsis;
    int widthChars;
    int maxWidthChars;
    int lines;
    int width;
    int height;
    /// The label's own attributes, or null.
    PangoAttrList* attributes;

    ~LabelLayout() {
        if (attributes)
            pango_attr_list_unref(attributes);
    }
};

constexpr const char* unnarrowed = "lq-unnarrowed";

const LabelLayout* keptLayoutOf(GtkLabel* label) {
    return static_cast<const LabelLayout*>(g_object_get_data(G_OBJECT(label), unnarrowed));
}

/// The label's own attributes as kept, which may be null; null as well where nothing is kept.
PangoAttrList* keptAttributesOf(GtkLabel* label) {
    const LabelLayout* const layout = keptLayoutOf(label);
    return layout ? layout->attributes : nullptr;
}

} // namespace

void keepLayoutOf(GtkLabel* label) {
    if (keptLayoutOf(label))
        return;
    auto* const layout = new LabelLayout{gtk_label_get_line_wrap(label) != FALSE,
                                         gtk_label_get_line_wrap_mode(label),
                                         gtk_label_get_ellipsize(label),
                                         gtk_label_get_width_chars(label),
                                         gtk_label_get_max_width_chars(label),
                                         gtk_label_get_lines(label),
                                         -1,
                                         -1,
                                         gtk_label_get_attributes(label)};
    if (layout->attributes)
        pango_attr_list_ref(layout->attributes);
    gtk_widget_get_size_request(GTK_WIDGET(label), &layout->width, &layout->height);
    g_object_set_data_full(G_OBJECT(label), unnarrowed, layout,
                           [](gpointer kept) { delete static_cast<LabelLayout*>(kept); });
}

void drawScaled(GtkLabel* label, double scale) {
    PangoAttrList* const own = keptAttributesOf(label);
    PangoAttrList* const scaled = own ? pango_attr_list_copy(own) : pango_attr_list_new();
    pango_attr_list_insert(scaled, pango_attr_scale_new(scale));
    gtk_label_set_attributes(label, scaled);
    pango_attr_list_unref(scaled);
}

PangoAttrList* ownAttributesOf(GtkLabel* label) {
    return keptLayoutOf(label) ? keptAttributesOf(label) : gtk_label_get_attributes(label);
}

void giveLayoutBack(GtkLabel* label) {
    const LabelLayout* const layout = keptLayoutOf(label);
    if (!layout)
        return;
    gtk_label_set_ellipsize(label, layout->ellipsis);
    gtk_label_set_line_wrap_mode(label, layout->wrapMode);
    gtk_label_set_line_wrap(label, layout->wraps);
    gtk_label_set_width_chars(label, layout->widthChars);
    gtk_label_set_max_width_chars(label, layout->maxWidthChars);
    gtk_label_set_lines(label, layout->lines);
    gtk_widget_set_size_request(GTK_WIDGET(label), layout->width, layout->height);
    gtk_label_set_attributes(label, layout->attributes);
    g_object_set_data(G_OBJECT(label), unnarrowed, nullptr);
}

} // namespace lq
