#include "shell/label_layout.h"

#include <algorithm>
#include <cmath>
#include <memory>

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
constexpr const char* fittedScale = "lq-fitted-scale";
constexpr const char* ownBeforeFitting = "lq-own-attributes";

/// The attributes that the label had before `drawFittedAt` first drew it; null where it had none.
struct OwnAttributes {
    PangoAttrList* attributes;

    ~OwnAttributes() {
        if (attributes)
            pango_attr_list_unref(attributes);
    }
};

const LabelLayout* keptLayoutOf(GtkLabel* label) {
    return static_cast<const LabelLayout*>(g_object_get_data(G_OBJECT(label), unnarrowed));
}

/// The label's own attributes as kept, which may be null; null as well where nothing is kept.
PangoAttrList* keptAttributesOf(GtkLabel* label) {
    const LabelLayout* const layout = keptLayoutOf(label);
    return layout ? layout->attributes : nullptr;
}

/// A copy of `own`, which may be null, with a scale over it.
PangoAttrList* scaledCopyOf(PangoAttrList* own, double scale) {
    PangoAttrList* const scaled = own ? pango_attr_list_copy(own) : pango_attr_list_new();
    pango_attr_list_insert(scaled, pango_attr_scale_new(scale));
    return scaled;
}

using Layout = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;

/// The width and height of the copy laid out at `scale`, wrapped between words alone at `width` pixels: a word wider
/// than that reaches past it.
PangoRectangle extentsAt(PangoLayout* copy, const LayoutAtScale& atScale, double scale, int width) {
    atScale(copy, scale);
    pango_layout_set_width(copy, width * PANGO_SCALE);
    PangoRectangle extents{};
    pango_layout_get_pixel_extents(copy, nullptr, &extents);
    return extents;
}

} // namespace

std::optional<double> largestScaleWithin(PangoLayout* layout, const LayoutAtScale& atScale, int width, int height,
                                         double least) {
    const Layout copy(pango_layout_copy(layout), g_object_unref);
    pango_layout_set_wrap(copy.get(), PANGO_WRAP_WORD);
    pango_layout_set_ellipsize(copy.get(), PANGO_ELLIPSIZE_NONE);
    constexpr double steps = 100;
    constexpr int tries = 4;
    double scale = 1;
    for (int tried = 0; tried < tries && width > 0; ++tried) {
        const int widest = extentsAt(copy.get(), atScale, scale, 1).width;
        if (widest <= width || widest <= 0)
            break;
        const double smaller = std::floor(steps * scale * width / widest) / steps;
        if (smaller <= 0)
            break;
        scale = smaller;
    }
    if (height < 0)
        return scale;
    const auto fits = [&](double tried) {
        const PangoRectangle extents = extentsAt(copy.get(), atScale, tried, width);
        return extents.width <= width && extents.height <= height;
    };
    if (width <= 0 || height <= 0)
        return std::nullopt;
    if (scale >= least && fits(scale))
        return scale;
    if (!fits(least))
        return std::nullopt;
    double fitting = least;
    double tooLarge = scale;
    while (tooLarge - fitting > 1 / steps) {
        const double middle = (fitting + tooLarge) / 2;
        (fits(middle) ? fitting : tooLarge) = middle;
    }
    return std::floor(fitting * steps) / steps;
}

LayoutAtScale scaledOver(PangoAttrList* own) {
    return [own](PangoLayout* copy, double scale) {
        PangoAttrList* const scaled = scaledCopyOf(own, scale);
        pango_layout_set_attributes(copy, scaled);
        pango_attr_list_unref(scaled);
    };
}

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
    PangoAttrList* const scaled = scaledCopyOf(keptAttributesOf(label), scale);
    gtk_label_set_attributes(label, scaled);
    pango_attr_list_unref(scaled);
}

PangoAttrList* ownAttributesOf(GtkLabel* label) {
    return keptLayoutOf(label) ? keptAttributesOf(label) : gtk_label_get_attributes(label);
}

void drawWholeWithin(GtkLabel* label, int width, int height, double least, Unfitted unfitted) {
    PangoAttrList* const now = gtk_label_get_attributes(label);
    // What the window drew is kept.
    const bool ours = now && now == g_object_get_data(G_OBJECT(label), fittedScale);
    const double scale =
        largestScaleWithin(gtk_label_get_layout(label), scaledOver(ownAttributesOf(label)), width, height, least)
            .value_or(unfitted == Unfitted::AtTheLeast ? least : 1);
    if (scale >= 1) {
        if (ours) {
            gtk_label_set_attributes(label, ownAttributesOf(label));
            g_object_set_data(G_OBJECT(label), fittedScale, nullptr);
        }
        return;
    }
    keepLayoutOf(label);
    PangoAttrList* const scaled = scaledCopyOf(ownAttributesOf(label), scale);
    // Set again, the same attributes would lay the label out again, and this would be asked again.
    if (!now || !pango_attr_list_equal(now, scaled)) {
        gtk_label_set_attributes(label, scaled);
        g_object_set_data_full(G_OBJECT(label), fittedScale, pango_attr_list_ref(scaled),
                               reinterpret_cast<GDestroyNotify>(pango_attr_list_unref));
    }
    pango_attr_list_unref(scaled);
}

void drawFittedAt(GtkLabel* label, double scale) {
    auto* own = static_cast<OwnAttributes*>(g_object_get_data(G_OBJECT(label), ownBeforeFitting));
    if (!own) {
        // A window that narrowed the label first keeps what it had before.
        PangoAttrList* const first = keptLayoutOf(label) ? keptAttributesOf(label) : gtk_label_get_attributes(label);
        own = new OwnAttributes{first ? pango_attr_list_ref(first) : nullptr};
        g_object_set_data_full(G_OBJECT(label), ownBeforeFitting, own,
                               [](gpointer kept) { delete static_cast<OwnAttributes*>(kept); });
    }
    PangoAttrList* const under = own->attributes;
    if (const int width = gtk_widget_get_allocated_width(GTK_WIDGET(label));
        gtk_label_get_line_wrap(label) && gtk_label_get_line_wrap_mode(label) == PANGO_WRAP_WORD_CHAR && width > 1) {
        const double whole = largestScaleWithin(gtk_label_get_layout(label), scaledOver(under), width).value_or(1);
        if (whole >= leastWholeWordScale)
            scale = std::min(scale, whole);
    }
    PangoAttrList* const now = gtk_label_get_attributes(label);
    PangoAttrList* const scaled = scale < 1 ? scaledCopyOf(under, scale) : under ? pango_attr_list_ref(under) : nullptr;
    // Set again, the same attributes would lay the label out again, and this would be asked again.
    if (now != scaled && !(now && scaled && pango_attr_list_equal(now, scaled)))
        gtk_label_set_attributes(label, scaled);
    if (scaled)
        pango_attr_list_unref(scaled);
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
