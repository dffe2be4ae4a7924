/// Widgets side by side where the width holds each at the width that it asks for, and one above another where not, as
/// in large text on a small screen. The row itself asks for no more width than its widest widget, so that a label that
/// wraps between words is never narrowed by its neighbour until it breaks within one. Its container owns it, and it
/// belongs to the main thread.
#pragma once

#include <gtkmm/container.h>

#include <vector>

namespace lq {

class SideBySide final : public Gtk::Container {
public:
    enum class Shares {
        /// Side by side, each takes an equal part of the width, as a name beside its value.
        Even,
        /// Side by side, each takes the width that it asks for, and the last one the rest.
        LastTakesTheRest,
    };

    enum class Stacking {
        /// One above another, in the order that they stand side by side.
        InOrder,
        /// The last above the rest, as a book's title above its cover: the view that opens at its top then shows
        /// what matters first.
        LastFirst,
    };

    SideBySide(int spacing, Shares shares, Stacking stacking = Stacking::InOrder);
    ~SideBySide() override;

    /// Whether the widgets stand side by side at `width`.
    bool fitsSideBySide(int width) const;

private:
    std::vector<Gtk::Widget*> shown() const;
    /// The width of each widget shown, side by side within `width`.
    std::vector<int> widthsWithin(int width) const;

    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void get_preferred_width_vfunc(int& minimum, int& natural) const override;
    void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
    void get_preferred_height_vfunc(int& minimum, int& natural) const override;
    void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
    void on_size_allocate(Gtk::Allocation& allocation) override;
    void on_add(Gtk::Widget* child) override;
    void on_remove(Gtk::Widget* child) override;
    void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
    GType child_type_vfunc() const override;

    std::vector<Gtk::Widget*> children_;
    int spacing_;
    Shares shares_;
    Stacking stacking_;
};

} // namespace lq
