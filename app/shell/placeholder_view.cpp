#include "shell/placeholder_view.h"

#include "shell/label_layout.h"
#include "shell/widgets.h"

#include <atkmm/object.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <climits>

namespace lq {
namespace {

/// The least that the title is drawn at, of the reader's size, to stand whole in the view: smaller, it would be read no
/// better than not at all.
constexpr double leastTitleScale = 0.25;

/// The height that the widget asks for, and the spacing before it, where it is shown.
int heightWithSpacing(Gtk::Widget& widget, int spacing) {
    if (!widget.get_visible())
        return 0;
    int least = 0;
    int natural = 0;
    widget.get_preferred_height(least, natural);
    return natural + spacing;
}

} // namespace

LQPlaceHolderView::LQPlaceHolderView() : sight_(column_, get_vadjustment()) {
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    set_overlay_scrolling(false);
    set_propagate_natural_width();
    set_propagate_natural_height();
    add(column_);
    column_.set_valign(Gtk::ALIGN_CENTER);
    column_.set_border_width(2 * groupSpacing);
    image_.set_pixel_size(96);
    image_.get_style_context()->add_class("dim-label");
    column_.add(image_);
    title_.get_style_context()->add_class("placeholder-title");
    makeFocusable(title_);
    // A word longer than the screen is wide, as in very large text, breaks between its letters rather than making the
    // window wider than the screen, even while another view is shown.
    for (Gtk::Label* label : {&title_, &extraInfo_}) {
        wrapLines(*label);
        label->set_justify(Gtk::JUSTIFY_CENTER);
        column_.add(*label);
    }
    action_.set_halign(Gtk::ALIGN_CENTER);
    action_.get_style_context()->add_class("suggested-action");
    setShown(action_, false);
    column_.add(action_);
    // Shown as a whole wherever it is shown, by whatever shows it; the way out only where it is offered.
    column_.show_all();
    // In the largest text on a small screen the title was higher than the view and broken within its words, as
    // "noth-ing": its words are fitted once the view has its size, and again as it changes.
    signal_size_allocate().connect(
        [this](const Gtk::Allocation&) {
            if (!fitting_.connected())
                fitting_ = Glib::signal_idle().connect([this] {
                    fitTexts();
                    return false;
                });
        },
        true);
}

LQPlaceHolderView::~LQPlaceHolderView() {
    fitting_.disconnect();
}

void LQPlaceHolderView::fitTexts() {
    const int border = 2 * static_cast<int>(column_.get_border_width());
    const int width = column_.get_allocated_width() - border;
    if (width <= 0)
        return;
    // The window's content may scroll as well, in the largest text on a small screen, and show less than the view.
    int shown = get_allocated_height();
    for (Gtk::Widget* above = get_parent(); above; above = above->get_parent())
        if (dynamic_cast<Gtk::ScrolledWindow*>(above))
            shown = std::min(shown, above->get_allocated_height());
    const int spacing = column_.get_spacing();
    const int height = shown - border - heightWithSpacing(action_, spacing);
    const int belowPicture = height - image_.get_pixel_size() - spacing;
    // The picture only shows what the title says: where the two do not stand together, the title has its room.
    const bool withPicture =
        largestScaleWithin(gtk_label_get_layout(title_.gobj()), scaledOver(ownAttributesOf(title_.gobj())), width,
                           belowPicture, leastTitleScale)
            .has_value();
    image_.set_visible(withPicture);
    // In a strip lower than its lines at the least size, as the window's bars leave in the largest text on a small
    // screen at twice the scale, the title at its own size showed a piece of its first letter, broken within its
    // words: at the least size the most of it stands in sight from its start, where the focus is.
    drawWholeWithin(title_.gobj(), width, withPicture ? belowPicture : height, leastTitleScale, Unfitted::AtTheLeast);
    // The explanation scrolls, but breaks no word.
    drawWholeWithin(extraInfo_.gobj(), width, INT_MAX / 2, leastTitleScale);
}

void LQPlaceHolderView::setTitle(const std::string& title, const std::string& iconName, const std::string& extraInfo) {
    // Before the screen reader's object for the title is made: a change of its name, told as the title takes the focus,
    // is said on its own before the title is said with the focus.
    title_.set_text(title);
    // A screen reader says the description of whatever takes the focus, except of a label: as a heading, the title
    // brings the explanation under it along.
    title_.get_accessible()->set_role(Atk::ROLE_HEADING);
    image_.property_icon_name() = iconName;
    setAccessibleName(image_, title);
    extraInfo_.set_text(extraInfo);
    // The Tab key reaches the explanation too, so that it can be read again, word by word.
    if (extraInfo.empty())
        extraInfo_.set_selectable(false);
    else
        makeFocusable(extraInfo_);
    title_.get_accessible()->set_description(extraInfo);
    action_.get_accessible()->set_description(title + ". " + extraInfo);
}

void LQPlaceHolderView::addAction(const std::string& title, std::function<void()> action) {
    action_.set_label(title);
    if (auto* label = dynamic_cast<Gtk::Label*>(action_.get_child())) {
        wrapLines(*label);
        label->set_justify(Gtk::JUSTIFY_CENTER);
    }
    action_.signal_clicked().connect(std::move(action));
    setShown(action_, true);
    title_.set_selectable(false);
}

void LQPlaceHolderView::focus() {
    if (action_.get_visible())
        action_.grab_focus();
    else
        title_.grab_focus();
}

void LQPlaceHolderView::standInFor(Gtk::Widget& list, bool empty, const std::function<void()>& focusList) {
    if (empty)
        showInPlaceOf(*this, list, [this] { focus(); });
    else
        showInPlaceOf(list, *this, focusList);
}

bool LQPlaceHolderView::mayTakeTheFocusFrom(const Gtk::Widget& list) const {
    const auto* const window = dynamic_cast<const Gtk::Window*>(get_toplevel());
    return !window || !window->get_focus() || holdsTheFocus(*this) || holdsTheFocus(list);
}

} // namespace lq
