#include "shell/placeholder_view.h"

#include "shell/widgets.h"

#include <atkmm/object.h>

namespace lq {

LQPlaceHolderView::LQPlaceHolderView() {
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    set_overlay_scrolling(false);
    set_propagate_natural_width();
    set_propagate_natural_height();
    add(column_);
    column_.set_focus_vadjustment(get_vadjustment());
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

} // namespace lq
