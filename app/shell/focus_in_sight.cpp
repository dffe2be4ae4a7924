#include "shell/focus_in_sight.h"

#include "shell/label_layout.h"

#include <gtkmm/container.h>

#include <algorithm>

namespace lq {
namespace {

/// The least that a caption is drawn at, of the reader's size, to stand in sight with its control: smaller, it would
/// be read no better than not at all.
constexpr double leastCaptionScale = 0.25;

/// Draws a caption above its control as large as lets it stand within `room` pixels with its words whole, where it
/// does not at its own size: in the largest text at twice the scale only the last word of "User name" stood above its
/// field. One that would need less than the least scale is left as it is.
void fitCaption(GtkLabel* caption, int width, int room) {
    drawWholeWithin(caption, width, room, leastCaptionScale);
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

SightLine clearOfEdges(const SightLine& line, double shown, int clear) {
    const SightLine cleared{line.focusTop - clear, line.focusHeight + 2 * clear, line.captionTop - clear,
                            line.captionBottom + clear};
    const auto span = [](const SightLine& each) {
        return std::max(each.captionBottom, each.focusTop + each.focusHeight) -
               std::min(each.captionTop, each.focusTop);
    };
    // Where even the control alone does not fit, the pixels clear would only hide more of it.
    return span(cleared) <= shown || (span(line) > shown && cleared.focusHeight <= shown) ? cleared : line;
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
    // At a scale over one a window may stand half a pixel between two whole ones, and the toolkit tells where a window
    // above the screen's top stands by rounding toward zero: a field just scrolled up to the view's foot was told one
    // pixel below it, out of sight.
    const double shown = position_->get_page_size();
    const int clear = page_.get_scale_factor() > 1 ? 1 : 0;
    position_->set_value(sightFrom(from_, shown, clearOfEdges(line, shown, clear)));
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
