#include "shell/focus_in_sight.h"

#include "shell/label_layout.h"

#include <gtkmm/container.h>

#include <algorithm>
#include <cmath>

namespace lq {
namespace {

/// The least that a caption is drawn at, of the reader's size, to stand in sight with its control: smaller, it would
/// be read no better than not at all.
constexpr double leastCaptionScale = 0.25;
constexpr const char* captionScaleKey = "lq-caption-scale";

/// The attributes that this last gave a caption, which its window may have given it since instead.
PangoAttrList* drawnAttributesOf(GtkLabel* caption) {
    return static_cast<PangoAttrList*>(g_object_get_data(G_OBJECT(caption), captionScaleKey));
}

/// The caption's attributes drawn at `scale` of its size.
PangoAttrList* scaledAttributesOf(GtkLabel* caption, double scale) {
    PangoAttrList* const own = ownAttributesOf(caption);
    PangoAttrList* const scaled = own ? pango_attr_list_copy(own) : pango_attr_list_new();
    pango_attr_list_insert(scaled, pango_attr_scale_new(scale));
    return scaled;
}

/// Whether the caption stands within `room` pixels at `width`, drawn at `scale` of its size, with its words whole.
bool standsWithinAt(GtkLabel* caption, int width, int room, double scale) {
    PangoLayout* const layout = pango_layout_copy(gtk_label_get_layout(caption));
    PangoAttrList* const scaled = scaledAttributesOf(caption, scale);
    pango_layout_set_attributes(layout, scaled);
    pango_attr_list_unref(scaled);
    // Between words alone, a word wider than the line reaches past its end; where none does, the caption's own
    // wrapping gives the same lines.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_width(layout, width * PANGO_SCALE);
    PangoRectangle extents{};
    pango_layout_get_pixel_extents(layout, nullptr, &extents);
    g_object_unref(layout);
    return extents.height <= room && extents.width <= width;
}

/// The largest scale, to a hundredth, at which the caption stands within `room` pixels with its words whole: 1 where
/// it does at its own size, and also where even the least scale would not do.
double captionScaleWithin(GtkLabel* caption, int width, int room) {
    if (width <= 0 || room <= 0 || standsWithinAt(caption, width, room, 1) ||
        !standsWithinAt(caption, width, room, leastCaptionScale))
        return 1;
    double fitting = leastCaptionScale;
    double tooLarge = 1;
    while (tooLarge - fitting > 0.01) {
        const double middle = (fitting + tooLarge) / 2;
        (standsWithinAt(caption, width, room, middle) ? fitting : tooLarge) = middle;
    }
    return std::floor(fitting * 100) / 100;
}

/// Draws a caption above its control as large as lets it stand within `room` pixels with its words whole, where it
/// does not at its own size: in the largest text at twice the scale only the last word of "User name" stood above its
/// field. One that would need less than the least scale is left as it is.
void fitCaption(GtkLabel* caption, int width, int room) {
    PangoAttrList* const now = gtk_label_get_attributes(caption);
    // What the window drew is kept: it draws a label smaller only where its letters are wider than the screen.
    const bool ours = now && now == drawnAttributesOf(caption);
    const double scale = captionScaleWithin(caption, width, room);
    if (scale >= 1) {
        if (ours) {
            gtk_label_set_attributes(caption, ownAttributesOf(caption));
            g_object_set_data(G_OBJECT(caption), captionScaleKey, nullptr);
        }
        return;
    }
    keepLayoutOf(caption);
    PangoAttrList* const scaled = scaledAttributesOf(caption, scale);
    // Set again, the same attributes would lay the page out again, and this would be asked again.
    if (!now || !pango_attr_list_equal(now, scaled)) {
        gtk_label_set_attributes(caption, scaled);
        g_object_set_data_full(G_OBJECT(caption), captionScaleKey, pango_attr_list_ref(scaled),
                               reinterpret_cast<GDestroyNotify>(pango_attr_list_unref));
    }
    pango_attr_list_unref(scaled);
}

} // namespace

double sightFrom(double from, double shown, const SightLine& line) {
    const int focusBottom = line.focusTop + line.focusHeight;
    const int top = std::min(line.captionTop, line.focusTop);
    const int bottom = std::max(line.captionBottom, focusBottom);
    if (bottom - top <= shown)
        return std::clamp(from, bottom - shown, static_cast<double>(top));
    if (line.focusHeight > shown)
        return line.focusTop;
    // The end of a caption above, which is next to the control, or the start of one below.
    return line.captionTop < line.focusTop ? focusBottom - shown : line.focusTop;
}

FocusInSight::FocusInSight(Gtk::Widget& page, Glib::RefPtr<Gtk::Adjustment> position)
    : page_(page), position_(std::move(position)) {
    // The page is laid out after the view has taken its new size, and the controls within it after the page.
    connections_.push_back(
        page_.signal_size_allocate().connect([this](const Gtk::Allocation&) { bringFocus(); }, true));
    connections_.push_back(position_->signal_changed().connect([this] { bringFocus(); }));
    connections_.push_back(position_->signal_value_changed().connect([this] {
        if (!putting_)
            from_ = position_->get_value();
    }));
    if (auto* container = dynamic_cast<Gtk::Container*>(&page_)) {
        connections_.push_back(container->signal_set_focus_child().connect(
            [this](Gtk::Widget*) {
                from_ = position_->get_value();
                bringFocus();
            },
            true));
    }
}

FocusInSight::~FocusInSight() {
    fittingCaptions_.disconnect();
    for (sigc::connection& connection : connections_)
        connection.disconnect();
}

std::optional<int> FocusInSight::topOf(Gtk::Widget& widget) const {
    int x = 0;
    int y = 0;
    // The view scrolls over what holds the page, where the page stands below its own margin: measured from the page's
    // top, the field with the focus stood that much below the screen's foot in the largest text.
    if (!widget.get_mapped() || !widget.translate_coordinates(page_, 0, 0, x, y))
        return std::nullopt;
    return y + page_.get_allocation().get_y();
}

Gtk::Widget* FocusInSight::focusWithin() const {
    // The containers know where the focus is going before the window does.
    Gtk::Widget* focus = &page_;
    while (auto* container = dynamic_cast<Gtk::Container*>(focus)) {
        Gtk::Widget* child = container->get_focus_child();
        if (!child)
            break;
        focus = child;
    }
    return focus == &page_ ? nullptr : focus;
}

std::vector<Gtk::Label*> FocusInSight::captionsOf(Gtk::Widget& focus) const {
    std::vector<Gtk::Label*> captions;
    for (Gtk::Widget* each : focus.list_mnemonic_labels()) {
        if (auto* caption = dynamic_cast<Gtk::Label*>(each);
            caption && caption->get_is_drawable() && caption->is_ancestor(page_))
            captions.push_back(caption);
    }
    return captions;
}

void FocusInSight::bringFocus() {
    Gtk::Widget* focus = focusWithin();
    // A control that has not been laid out yet is brought into sight as it is.
    const std::optional<int> top = focus ? topOf(*focus) : std::nullopt;
    if (!top)
        return;
    const int height = focus->get_allocated_height();
    SightLine line{*top, height, *top, *top + height};
    bool above = false;
    for (Gtk::Label* caption : captionsOf(*focus)) {
        const std::optional<int> captionTop = topOf(*caption);
        if (!captionTop)
            continue;
        const int captionBottom = *captionTop + caption->get_allocated_height();
        above = above || captionBottom <= *top;
        line.captionTop = std::min(line.captionTop, *captionTop);
        line.captionBottom = std::max(line.captionBottom, captionBottom);
    }
    // Drawn anew while the page is laid out, a caption would keep the height that it had.
    if (above && !fittingCaptions_.connected())
        fittingCaptions_ = Glib::signal_idle().connect([this] {
            fitCaptions();
            return false;
        });
    putting_ = true;
    position_->set_value(sightFrom(from_, position_->get_page_size(), line));
    putting_ = false;
}

void FocusInSight::fitCaptions() {
    Gtk::Widget* focus = focusWithin();
    const std::optional<int> top = focus ? topOf(*focus) : std::nullopt;
    if (!top)
        return;
    const int room = static_cast<int>(position_->get_page_size()) - focus->get_allocated_height();
    for (Gtk::Label* caption : captionsOf(*focus)) {
        const std::optional<int> captionTop = topOf(*caption);
        if (!captionTop)
            continue;
        // The room across that the caption may take, not what it takes now: drawn smaller, it may take less.
        const int width =
            caption->get_parent()->get_allocated_width() - caption->get_margin_start() - caption->get_margin_end();
        if (const int gap = *top - *captionTop - caption->get_allocated_height(); gap >= 0)
            fitCaption(caption->gobj(), width, room - gap);
    }
}

} // namespace lq
