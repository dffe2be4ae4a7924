/// Obtains the reader's subscriptions, signing in to their libraries with the remembered credentials first. Each
/// library is tried once in the life of the service. It belongs to the main thread.
#pragma once

#include "library/login_queue.h"

#include <set>
#include <sigc++/signal.h>

namespace lq {

class LQMagazineService : public sigc::trackable {
public:
    /// Asks for the stored subscriptions.
    LQMagazineService();

    /// Whether sign-ins are under way, after which a refreshed list will follow.
    bool isLogining() const { return isLogining_; }

    sigc::signal<void(const Magazines&)> updateMagazines;
    sigc::signal<void(const LQContentProviderWrap&)> startLoginToContentProvider;
    sigc::signal<void(const LoginResult&)> loginFailed;

private:
    void onMagazines();
    /// False when no library is left to try.
    bool loginNext();
    void onLogin(const LoginResult& result);

    std::set<std::string> tried_;
    bool isLogining_ = false;
};

} // namespace lq
