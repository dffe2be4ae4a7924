#include "shell/alert.h"

#include "platform/main_thread.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/widgets.h"

#include <gtkmm/entry.h>
#include <gtkmm/messagedialog.h>

namespace lq::LQAlert {
namespace {

/// The dialog deletes itself after its answer.
Gtk::MessageDialog& makeDialog(const std::string& title, const std::string& message, std::vector<Button> buttons) {
    auto* dialog = new Gtk::MessageDialog(LQRouter::instance().frontWindow(), title.empty() ? message : title, false,
                                          Gtk::MESSAGE_OTHER, Gtk::BUTTONS_NONE, true);
    if (!title.empty())
        dialog->set_secondary_text(message);
    for (int index = 0; index < std::ssize(buttons); ++index) {
        Gtk::Button* button = dialog->add_button(LocalizedString(buttons[index].titleKey), index);
        button->grab_default();
        button->grab_focus();
    }
    dialog->signal_response().connect([dialog, buttons = std::move(buttons)](int response) {
        dialog->hide();
        if (const auto& action = buttons.at(std::max(response, 0)).action)
            action();
        postToMainThread([dialog] { delete dialog; });
    });
    return *dialog;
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

    Gtk::MessageDialog& dialog =
        makeDialog(prompt.title, prompt.message,
                   {{"general-cancel", std::move(cancelled)},
                    {prompt.confirmKey, [&field, entered = std::move(entered)] { entered(field.get_text()); }}});
    dialog.get_message_area()->pack_end(field);
    field.show();
    field.grab_focus();
    dialog.present();
}

} // namespace

void show(const std::string& title, const std::string& message, std::vector<Button> buttons) {
    makeDialog(title, message, std::move(buttons)).present();
}

void showOK(const std::string& title, const std::string& message) {
    show(title, message, {{"general-ok"}});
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
