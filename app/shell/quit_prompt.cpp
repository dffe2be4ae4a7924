#include "shell/quit_prompt.h"

#include "account/unsaved_changes.h"
#include "platform/main_thread.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"

#include <gtkmm/messagedialog.h>

#include <memory>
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

/// A quit that the reader asked for, from its first verdicts to its end.
struct Asking {
    std::function<void()> quit;
    /// Deleted after its answer. One that the end of the session leaves is left to the end of the process, as GTK may
    /// be gone by the time static objects are destroyed.
    Gtk::MessageDialog* dialog = nullptr;
    sigc::connection changes;
    /// Changes come within the calls that make them, such as a retry among others; they are weighed after.
    bool reconsiderPosted = false;
    Timer verdictsDue;
    std::vector<std::string> told;
};

std::unique_ptr<Asking>& asking() {
    static auto& current = *new std::unique_ptr<Asking>;
    return current;
}

/// Ends the asking and, unless the reader went back, quits.
void finish(bool quit) {
    const std::unique_ptr<Asking> ended = std::move(asking());
    ended->changes.disconnect();
    if (ended->dialog) {
        ended->dialog->hide();
        // Not within its own handler.
        postToMainThread([dialog = ended->dialog] { delete dialog; });
    }
    if (quit)
        return ended->quit();
    LQAlert::queue().quitEnded();
}

/// Asks, or says anew what would be lost.
void show(const std::vector<std::string>& failures) {
    Asking& now = *asking();
    now.told = failures;
    const bool isNew = now.dialog == nullptr;
    if (isNew)
        now.dialog = new Gtk::MessageDialog(LQRouter::instance().frontWindow(), LocalizedString("quit-title"), false,
                                            Gtk::MESSAGE_WARNING, Gtk::BUTTONS_NONE, true);
    Gtk::MessageDialog& dialog = *now.dialog;
    dialog.set_secondary_text(Glib::ustring::compose(LocalizedString("quit-message"), lostWork(failures)));
    if (!isNew)
        return;
    dialog.set_title(LocalizedString("quit-title"));
    dialog.add_button(LocalizedString("quit-quit_anyway"), quitAnyway);
    Gtk::Button* goBack = dialog.add_button(LocalizedString("quit-go_back"), Gtk::RESPONSE_CANCEL);
    dialog.set_default_response(Gtk::RESPONSE_CANCEL);
    goBack->grab_focus();
    dialog.signal_response().connect([](int response) { finish(response == quitAnyway); });
    dialog.present();
}

/// Quits when nothing would be lost, and otherwise asks, or says anew what would be lost, whatever verdicts are still
/// to come.
void quitOrAsk() {
    Asking& now = *asking();
    now.verdictsDue.stop();
    const std::vector<std::string> failures = unsaved::wouldBeLost();
    if (failures.empty())
        return finish(true);
    if (failures != now.told)
        show(failures);
}

/// The same, but before the question is up only once every verdict is in, or the wait for them is over.
void quitOrAskOnceVerdictsAreIn() {
    Asking& now = *asking();
    if (now.dialog || !unsaved::awaitsVerdicts())
        quitOrAsk();
}

} // namespace

void askBeforeQuitting(std::function<void()> quit) {
    if (asking()) {
        if (asking()->dialog)
            asking()->dialog->present();
        return;
    }
    // No alert stands in the quit's way, nor takes the focus from its question.
    LQAlert::queue().quitBegan();
    // What has room again now need not be asked about.
    unsaved::retryAll();
    // Without writes whose verdict is not in, or failures, at once.
    if (unsaved::wouldBeLost().empty())
        return quit();

    asking() = std::make_unique<Asking>();
    Asking& now = *asking();
    now.quit = std::move(quit);
    now.changes = unsaved::onChange([] {
        Asking& changed = *asking();
        if (std::exchange(changed.reconsiderPosted, true))
            return;
        postToMainThread([] {
            if (asking() && std::exchange(asking()->reconsiderPosted, false))
                quitOrAskOnceVerdictsAreIn();
        });
    });
    // A disk that hangs must not keep the question back.
    now.verdictsDue.start(verdictWait, quitOrAsk);
    quitOrAskOnceVerdictsAreIn();
}

} // namespace lq::quitPrompt
