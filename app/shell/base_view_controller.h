/// The base of every screen: a navigation bar above the screen's own content. The router owns the screens, and they
/// belong to the main thread.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>

namespace lq {

class LQBaseViewController : public Gtk::Box {
public:
    LQBaseViewController();

    /// The router calls these each time the screen comes to the front, and each time it leaves it.
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    /// Whether the screen, once it has appeared, gives the focus itself as soon as what it shows is ready.
    virtual bool placesFocusLater() const { return false; }
    /// Once the screen has left the window for good, before it is destroyed: it lets go of what it holds.
    virtual void viewDidLeave() {}
    /// Runs `leave`, which takes the reader elsewhere (another screen, a dialog, a menu), once the screen has let go of
    /// the focus; at once, unless what holds the focus tells a screen reader of it only after it has gone.
    virtual void afterLettingGoOfTheFocus(const std::function<void()>& leave) { leave(); }

    void setNavigationTittle(const std::string& title);
    std::string navigationTittle() const { return title_.get_text(); }

    /// For a screen that was pushed over another: a back button takes the place of the menu button.
    void showBackButton();
    void showMenu();

    sigc::signal<void()> titleChanged;

protected:
    /// Each goes further in than those added before it.
    void addLeftItem(Gtk::Widget& item) { bar_.pack_start(item, Gtk::PACK_SHRINK); }
    void addRightItem(Gtk::Widget& item) { bar_.pack_end(item, Gtk::PACK_SHRINK); }

    /// Escape and Alt+Left lead back, unless the focused control has a use for them: a level within the screen first,
    /// then the screen before. Where neither is, the reader hears `nothingBefore`.
    bool on_key_press_event(GdkEventKey* event) override;
    /// A screen with levels of its own goes back one of them, and is then true.
    virtual bool goBackWithin() { return false; }
    /// What the Back keys say where they lead nowhere, in the words of the screen.
    virtual std::string nothingBefore() const;
    bool leadsBack() const { return leadsBack_; }

private:
    void leadingButtonPressed();

    Gtk::Box bar_;
    Gtk::Label title_;
    Gtk::Button& leadingButton_;
    bool leadsBack_ = false;
};

} // namespace lq
