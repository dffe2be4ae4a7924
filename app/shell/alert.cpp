#include "shell/alert.h"

#include "platform/main_thread.h"
#include "shell/hud.h"
#include "shell/keys_below.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/widgets.h"

#include <glibmm/main.h>
#include <gtkmm/entry.h>
#include <gtkmm/menushell.h>
#include <gtkmm/messagedialog.h>

#include <memory>
#include <set>

namespace lq::LQAlert {
namespace {

/// The outermost of the menus that hold the keys: a menu bar with its open menus, or a menu of its own; null when no
/// menu is open.
GtkMenuShell* openMenu() {
    GtkWidget* shell = gtk_grab_get_current();
    if (!shell || !GTK_IS_MENU_SHELL(shell))
        return nullptr;
    while (GTK_IS_MENU(shell)) {
        GtkWidget* item = gtk_menu_get_attach_widget(GTK_MENU(shell));
        GtkWidget* parent = item && GTK_IS_MENU_ITEM(item) ? gtk_widget_get_parent(item) : nullptr;
        if (!parent || !GTK_IS_MENU_SHELL(parent))
            break;
        shell = parent;
    }
    return GTK_MENU_SHELL(shell);
}

/// Tells the queue of a menu that is open now, and of its end once the action chosen in it, which is posted as it
/// closes, has run: a Quit chosen there then takes over what waits.
void followOpenMenu() {
    static bool following = false;
    GtkMenuShell* menu = following ? nullptr : openMenu();
    if (!menu)
        return;
    following = true;
    queue().menuOpened();
    auto closing = std::make_shared<sigc::connection>();
    *closing = Glib::wrap(menu)->signal_deactivate().connect([closing] {
        closing->disconnect();
        Glib::signal_idle().connect_once([] {
            following = false;
            queue().menuClosed();
        });
    });
}

/// The dialog deletes itself after its answer, or once the queue has dismissed it.
Gtk::MessageDialog& makeDialog(const std::string& title, const std::string& message,
                               const std::vector<Button>& buttons) {
    auto* dialog = new Gtk::MessageDialog(LQRouter::instance().window(), title.empty() ? message : title, false,
                                          Gtk::MESSAGE_OTHER, Gtk::BUTTONS_NONE, true);
    if (!title.empty())
        dialog->set_secondary_text(message);
    // A screen reader says an alert by its name as it comes, and then its texts.
    const std::string name = title.empty() ? message : title;
    setAccessibleName(*dialog, name);
    // The keys of the window below work over an alert as over a sheet: Ctrl+Space and Ctrl+I do what they say, and any
    // other that the alert's own controls leave says why it does nothing, since the alert waits for its answer.
    const auto tellWhyNot = [name] {
        LQRouter::instance().hud().announce(Glib::ustring::compose(LocalizedString("sheet-close_first"), name).raw());
        return true;
    };
    dialog->signal_key_press_event().connect(
        [dialog, tellWhyNot](GdkEventKey* event) {
            if (keysBelow::goesOver(*event))
                return keysBelow::activate(*event);
            return keysBelow::holdsControlBelow(*event) &&
                   (keysBelow::takenOver(GTK_WINDOW(dialog->gobj()), *event) || tellWhyNot());
        },
        false);
    dialog->signal_key_press_event().connect(
        [tellWhyNot](GdkEventKey* event) { return keysBelow::isBelow(*event) && tellWhyNot(); }, true);
    for (int index = 0; index < std::ssize(buttons); ++index) {
        Gtk::Button* button = dialog->add_button(LocalizedString(buttons[index].titleKey), index);
        button->grab_default();
        button->grab_focus();
    }
    return *dialog;
}

void present(Gtk::MessageDialog& shown, std::vector<Button> buttons, bool isListedByQuit = false) {
    followOpenMenu();
    Gtk::MessageDialog* const dialog = &shown;
    auto id = std::make_shared<AlertQueue::Id>();
    dialog->signal_response().connect([dialog, id, buttons = std::move(buttons)](int response) {
        queue().closed(*id);
        dialog->hide();
        if (const auto& action = buttons.at(std::max(response, 0)).action)
            action();
        postToMainThread([dialog] { delete dialog; });
    });
    *id = queue().request({.show =
                               [dialog] {
                                   // An alert stands over the window it speaks of, which shows first.
                                   LQRouter::instance().showHeldWindow();
                                   // The window in front may have changed while the alert was held back.
                                   dialog->set_transient_for(LQRouter::instance().frontWindow());
                                   dialog->present();
                               },
                           .dismiss = [dialog] { dialog->response(0); },
                           .isListedByQuit = isListedByQuit});
}

void ask(Gtk::InputPurpose purpose, const Prompt& prompt, std::function<void(const std::string&)> entered,
         std::function<void()> cancelled) {
    auto& field = *Gtk::make_managed<Gtk::Entry>();
    field.set_visibility(purpose != Gtk::INPUT_PURPOSE_PASSWORD);
    field.set_input_purpose(purpose);
    field.set_placeholder_text(prompt.fieldName);
    field.set_text(prompt.text);
    field.set_activates_default();
    setAccessibleName(field, prompt.fieldName);

    std::vector<Button> buttons{
        {"general-cancel", std::move(cancelled)},
        {prompt.confirmKey, [&field, entered = std::move(entered)] { entered(field.get_text()); }}};
    Gtk::MessageDialog& dialog = makeDialog(prompt.title, prompt.message, buttons);
    dialog.get_message_area()->pack_end(field);
    field.show();
    field.grab_focus();
    present(dialog, std::move(buttons));
}

} // namespace

AlertQueue& queue() {
    static auto& alerts = *new AlertQueue;
    return alerts;
}

void show(const std::string& title, const std::string& message, std::vector<Button> buttons) {
    present(makeDialog(title, message, buttons), buttons);
}

void showOK(const std::string& title, const std::string& message) {
    show(title, message, {{"general-ok"}});
}

void showLossNotice(const std::string& title, const std::string& message) {
    // A loss that is told again while its notice is still up or waiting, as when a write that found room fails once
    // more, would make the reader answer the same words twice.
    static std::set<std::string> told;
    if (!told.insert(message).second)
        return;
    std::vector<Button> buttons{{"general-ok", [message] { told.erase(message); }}};
    present(makeDialog(title, message, buttons), buttons, true);
}

void prompt(const Prompt& prompt, std::function<void(const std::string&)> entered) {
    ask(Gtk::INPUT_PURPOSE_FREE_FORM, prompt, std::move(entered), {});
}

void askForText(const std::string& title, const std::string& message, const std::string& fieldName,
                std::function<void(const std::string&)> entered, std::function<void()> cancelled) {
    ask(Gtk::INPUT_PURPOSE_FREE_FORM, {title, message, fieldName}, std::move(entered), std::move(cancelled));
}

void askForPassword(const std::string& title, const std::string& message, const std::string& fieldName,
                    std::function<void(const std::string&)> entered, std::function<void()> cancelled) {
    ask(Gtk::INPUT_PURPOSE_PASSWORD, {title, message, fieldName}, std::move(entered), std::move(cancelled));
}

} // namespace lq::LQAlert
