/// Logins through the bookshelf bridge. Its signal does not say whose login has ended, so they are made one at a time.
/// They belong to the main thread.
#pragma once

#include "library/bookshelf_module.h"
#include "library/oauth_utils.h"

#include <sigc++/slot.h>

#include <functional>

namespace lq {

struct LoginResult {
    /// As the provider list has it now.
    LibraryPtr library;
    /// None after a success.
    std::optional<LoginFailure> failure;
};

/// Without credentials, those that the engine remembers are used. A success is reported to the account service.
void logIn(LibraryPtr library, std::optional<Credentials> credentials, bool remember,
           sigc::slot<void(const LoginResult&)> done);

/// `dismissed` runs once the reader has closed the alert, as to give a field the focus: given before, the field would
/// be heard twice, once as the alert opens over it and again as the keys come back to it.
void showLoginFailure(const std::string& reason, std::function<void()> dismissed = {});

/// The user name to show: the one that the reader gave, and none for a token, whose mark stands in its place.
std::string shownUserName(const std::string& userName);
/// What the waiting notice of a login says under its title: the library's name, and the user name to show.
std::string signingInDetails(const std::string& libraryName, const std::string& userName);

} // namespace lq
