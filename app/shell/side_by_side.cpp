#include "shell/side_by_side.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace lq {
namespace {

struct Widths {
    int least = 0;
    int natural = 0;
};

Widths widthsOf(const Gtk::Widget& widget) {
    Widths widths;
    widget.get_preferred_width(widths.least, widths.natural);
    return widths;
}

struct Heights {
    int least = 0;
    int natural = 0;
};

Heights heightsAt(const Gtk::Widget& widget, int width) {
    Heights heights;
    widget.get_preferred_height_for_width(width, heights.least, heights.natural);
    return heights;
}

} // namespace

SideBySide::SideBySide(int spacing, Shares shares, Stacking stacking)
    : spacing_(spacing), shares_(shares), stacking_(stacking) {
    set_has_window(false);
    set_redraw_on_allocate(false);
}

SideBySide::~SideBySide() {
    for (Gtk::Widget* child : std::exchange(children_, {}))
        child->unparent();
}

std::vector<Gtk::Widget*> SideBySide::shown() const {
    std::vector<Gtk::Widget*> shown;
    std::ranges::copy_if(children_, std::back_inserter(shown), [](Gtk::Widget* child) { return child->get_visible(); });
    return shown;
}

bool SideBySide::fitsSideBySide(int width) const {
    const std::vector<Gtk::Widget*> widgets = shown();
    const int count = static_cast<int>(widgets.size());
    int widest = 0;
    int together = spacing_ * std::max(0, count - 1);
    for (Gtk::Widget* child : widgets) {
        const int least = widthsOf(*child).least;
        widest = std::max(widest, least);
        together += least;
    }
    if (shares_ == Shares::Even)
        together = widest * count + spacing_ * std::max(0, count - 1);
    return count < 2 || together <= width;
}

std::vector<int> SideBySide::widthsWithin(int width) const {
    const std::vector<Gtk::Widget*> widgets = shown();
    const int count = static_cast<int>(widgets.size());
    const int room = std::max(0, width - spacing_ * std::max(0, count - 1));
    std::vector<int> widths;
    if (count == 0)
        return widths;
    if (shares_ == Shares::Even) {
        // What is left of an even share goes to the last.
        widths.assign(count, room / count);
        widths.back() += room % count;
        return widths;
    }
    int taken = 0;
    for (Gtk::Widget* child : widgets) {
        widths.push_back(widthsOf(*child).natural);
        taken += widths.back();
    }
    if (taken > room) {
        // Each before the last keeps what it asks for at least, and gives up the rest of its natural width.
        taken = 0;
        for (int index = 0; index + 1 < count; ++index) {
            widths[index] = widthsOf(*widgets[index]).least;
            taken += widths[index];
        }
    } else {
        taken -= widths.back();
    }
    widths.back() = std::max(0, room - taken);
    return widths;
}

Gtk::SizeRequestMode SideBySide::get_request_mode_vfunc() const {
    return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void SideBySide::get_preferred_width_vfunc(int& minimum, int& natural) const {
    const std::vector<Gtk::Widget*> widgets = shown();
    const int count = static_cast<int>(widgets.size());
    minimum = 0;
    int widestNatural = 0;
    int together = spacing_ * std::max(0, count - 1);
    for (Gtk::Widget* child : widgets) {
        const Widths widths = widthsOf(*child);
        minimum = std::max(minimum, widths.least);
        widestNatural = std::max(widestNatural, widths.natural);
        together += widths.natural;
    }
    natural = shares_ == Shares::Even ? widestNatural * count + spacing_ * std::max(0, count - 1) : together;
    natural = std::max(natural, minimum);
}

void SideBySide::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
    const std::vector<Gtk::Widget*> widgets = shown();
    minimum = natural = 0;
    if (fitsSideBySide(width)) {
        const std::vector<int> widths = widthsWithin(width);
        for (std::size_t index = 0; index < widgets.size(); ++index) {
            const Heights heights = heightsAt(*widgets[index], widths[index]);
            minimum = std::max(minimum, heights.least);
            natural = std::max(natural, heights.natural);
        }
        return;
    }
    for (Gtk::Widget* child : widgets) {
        const Heights heights = heightsAt(*child, std::max(width, widthsOf(*child).least));
        const int gap = minimum > 0 ? spacing_ : 0;
        minimum += heights.least + gap;
        natural += heights.natural + gap;
    }
}

void SideBySide::get_preferred_height_vfunc(int& minimum, int& natural) const {
    int least = 0;
    int wanted = 0;
    get_preferred_width_vfunc(least, wanted);
    get_preferred_height_for_width_vfunc(wanted, minimum, natural);
}

void SideBySide::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
    get_preferred_width_vfunc(minimum, natural);
}

void SideBySide::on_size_allocate(Gtk::Allocation& allocation) {
    set_allocation(allocation);
    const std::vector<Gtk::Widget*> widgets = shown();
    const int width = allocation.get_width();
    const bool mirrored = get_direction() == Gtk::TEXT_DIR_RTL;
    if (fitsSideBySide(width)) {
        const std::vector<int> widths = widthsWithin(width);
        int x = 0;
        for (std::size_t index = 0; index < widgets.size(); ++index) {
            const int left = mirrored ? width - x - widths[index] : x;
            Gtk::Allocation place(allocation.get_x() + left, allocation.get_y(), widths[index],
                                  allocation.get_height());
            widgets[index]->size_allocate(place);
            x += widths[index] + spacing_;
        }
        return;
    }
    std::vector<Gtk::Widget*> stacked = widgets;
    if (stacking_ == Stacking::LastFirst && !stacked.empty())
        std::rotate(stacked.begin(), stacked.end() - 1, stacked.end());
    int y = allocation.get_y();
    for (Gtk::Widget* child : stacked) {
        const int height = heightsAt(*child, width).least;
        Gtk::Allocation place(allocation.get_x(), y, width, height);
        child->size_allocate(place);
        y += height + spacing_;
    }
}

void SideBySide::on_add(Gtk::Widget* child) {
    children_.push_back(child);
    child->set_parent(*this);
}

void SideBySide::on_remove(Gtk::Widget* child) {
    const auto found = std::ranges::find(children_, child);
    if (found == children_.end())
        return;
    const bool visible = child->get_visible();
    children_.erase(found);
    child->unparent();
    if (visible)
        queue_resize();
}

void SideBySide::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
    // The callback may remove the child that it is given.
    for (Gtk::Widget* child : std::vector(children_))
        callback(child->gobj(), data);
}

GType SideBySide::child_type_vfunc() const {
    return Gtk::Widget::get_type();
}

} // namespace lq
