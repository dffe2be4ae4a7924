/// The sheet that waits while the reader signs in to a library in their own browser. It belongs to the main thread.
#pragma once

#include "library/oauth_utils.h"
#include "platform/redirect_receiver.h"
#include "shell/sheet.h"

namespace lq {

class BrowserSignIn final : public Sheet {
public:
    /// Gets the tokens, which have been stored. After a failure it gets none, and `refused` when the library turned the
    /// sign-in down (or its settings give no way to sign in), which deletes the stored state; without `refused` the
    /// token endpoint could not be reached or said nothing of the code, or the authorization server was busy, and the
    /// stored state stays as it was. It is not called when the reader cancels.
    using Done = std::function<void(const oauth::TokenResult&)>;

    /// `why`, when not empty, is said before the wait.
    static void doAuthorizationWithContentProvider(LibraryPtr library, Done done, const std::string& why = {});

private:
    BrowserSignIn(LibraryPtr library, Done done, const std::string& why);

    bool onRedirect(const std::string& uri);
    void finish(const oauth::TokenResult& result);
    void willDismiss() override {
        done_ = nullptr;
        exchange_->cancel();
    }
    /// A click that only brings the application back to the front must not cancel.
    bool on_button_press_event(GdkEventButton* event) override { return Gtk::Dialog::on_button_press_event(event); }

    LibraryPtr library_;
    Done done_;
    oauth::AuthorizationRequest request_;
    RedirectReceiver receiver_;
    const Glib::RefPtr<Gio::Cancellable> exchange_ = Gio::Cancellable::create();
    bool answered_ = false;
};

} // namespace lq
