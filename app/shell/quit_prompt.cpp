#include "shell/quit_prompt.h"

#include "account/unsaved_changes.h"
#include "platform/main_thread.h"
#include "shell/localization.h"
#include "shell/router.h"

#include <gtkmm/messagedialog.h>

#include <utility>

namespace lq::quitPrompt {
namespace {

constexpr int quitAnyway = 1;

/// What would be lost, as one phrase: "a change to your bookmarks and a setting that you changed".
std::string lostWork(const std::vector<std::string>& failures) {
    std::string text;
    for (std::size_t index = 0; index < failures.size(); ++index) {
        if (index > 0)
            text += index + 1 == failures.size() ? LocalizedString("quit-and") : ", ";
        text += LocalizedString(failures[index] + "_lost");
    }
    return text;
}

/// Deleted after its answer. One that the end of the session leaves is left to the end of the process, as GTK may be
/// gone by the time static objects are destroyed.
Gtk::MessageDialog*& shown() {
    static Gtk::MessageDialog* dialog = nullptr;
    return dialog;
}

} // namespace

void askBeforeQuitting(std::function<void()> quit) {
    // What has room again now need not be asked about.
    unsaved::retryAll();
    const std::vector<std::string> failures = unsaved::wouldBeLost();
    if (failures.empty())
        return quit();
    if (shown())
        return shown()->present();

    shown() = new Gtk::MessageDialog(LQRouter::instance().frontWindow(), LocalizedString("quit-title"), false,
                                     Gtk::MESSAGE_WARNING, Gtk::BUTTONS_NONE, true);
    Gtk::MessageDialog& dialog = *shown();
    dialog.set_title(LocalizedString("quit-title"));
    dialog.set_secondary_text(Glib::ustring::compose(LocalizedString("quit-message"), lostWork(failures)));
    dialog.add_button(LocalizedString("quit-quit_anyway"), quitAnyway);
    Gtk::Button* goBack = dialog.add_button(LocalizedString("quit-go_back"), Gtk::RESPONSE_CANCEL);
    dialog.set_default_response(Gtk::RESPONSE_CANCEL);
    goBack->grab_focus();
    dialog.signal_response().connect([quit = std::move(quit)](int response) {
        shown()->hide();
        // Not within its own handler.
        postToMainThread([dialog = std::exchange(shown(), nullptr)] { delete dialog; });
        if (response == quitAnyway)
            quit();
    });
    dialog.present();
}

} // namespace lq::quitPrompt
