/// Keeps the control that has the focus within a scrolling page in sight, with the caption that names it above or
/// beside it, however the page is laid out after the focus came: a screen gives its first focus before its page has
/// its size, and in the largest text the page is laid out again and again as its labels wrap. The view that scrolls
/// owns it, and it belongs to the main thread.
#pragma once

#include <gtkmm/adjustment.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <optional>
#include <vector>

namespace lq {

/// Where a control and its caption stand down a page, and how much of the page is in sight.
struct SightLine {
    int focusTop = 0;
    int focusHeight = 0;
    /// The caption's top and bottom, or the control's where it has none in the page.
    int captionTop = 0;
    int captionBottom = 0;
};

/// Where the view is to stand, from `from`, to show as much as it can of the control and its caption in `shown`
/// pixels: both by the least scrolling where they fit together, else the control whole with as much of its caption
/// as is next to it, else the control's start.
double sightFrom(double from, double shown, const SightLine& line);

/// The control and its caption with `clear` pixels more at each end, to stand that far from the view's edges, where
/// the `shown` pixels have room for them: a caption drawn smaller to fit the view with its control is not pushed out.
SightLine clearOfEdges(const SightLine& line, double shown, int clear);

class FocusInSight final {
public:
    /// `page` scrolls up and down by `position`.
    FocusInSight(Gtk::Widget& page, Glib::RefPtr<Gtk::Adjustment> position);
    ~FocusInSight();
    FocusInSight(const FocusInSight&) = delete;
    FocusInSight& operator=(const FocusInSight&) = delete;

private:
    /// Brings the focus into sight from where the reader last left the view, or where the focus last moved.
    void bringFocus();
    Gtk::Widget* focusWithin() const;
    /// Where the widget's top stands down the view's whole height, once it is laid out.
    std::optional<int> topOf(Gtk::Widget& widget) const;
    /// The captions of `focus` that the page shows.
    std::vector<Gtk::Label*> captionsOf(Gtk::Widget& focus) const;
    void fitCaptions();

    Gtk::Widget& page_;
    Glib::RefPtr<Gtk::Adjustment> position_;
    /// Where the view stood as the focus moved, or as the reader scrolled it since.
    double from_ = 0;
    /// This is moving the view: any other move is the reader's, or the toolkit's as the page shrinks.
    bool putting_ = false;
    std::vector<sigc::connection> connections_;
    sigc::connection fittingCaptions_;
};

} // namespace lq
