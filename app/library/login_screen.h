/// Signing in to one library with a user name and a password, or with a token where the library takes one.
#pragma once

#include "library/login_queue.h"
#include "shell/waiting_screen.h"

#include <gtkmm/entry.h>

namespace lq {

class LQLoginVC final : public WaitingScreen {
public:
    /// `exitToView` leads away from the screen after a successful sign-in.
    LQLoginVC(LibraryPtr content, sigc::slot<void()> exitToView);

    void viewDidAppear() override;

protected:
    std::string nothingBefore() const override;

private:
    void fillIn(const Credentials& stored);
    void loginPressed();
    void onResult(const LoginResult& result, const Credentials& sent);

    LibraryPtr content_;
    sigc::slot<void()> exitToView_;
    Gtk::Entry loginField_;
    Gtk::Entry passField_;
    /// Counts the logins pressed and the waits ended with Escape, so that only the latest login's answer is heard.
    unsigned attempts_ = 0;
};

} // namespace lq
