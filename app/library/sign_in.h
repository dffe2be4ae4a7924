/// Signing in to a library before it is used, and out again. It belongs to the main thread.
#pragma once

#include "library/bookshelf_module.h"

namespace lq {

enum class LoginPlacement { Pushed, FirstLevel };

/// Calls `signedIn` once the library can be used, which may be at once: after a sign-in with remembered credentials,
/// on the login screen or in the browser. A failure is shown, and ends there.
void signInIfNeeded(LibraryPtr library, sigc::slot<void()> signedIn, LoginPlacement placement = LoginPlacement::Pushed);

/// Forgets the library's remembered credentials and tokens.
void signOut(LibraryPtr library, sigc::slot<void()> done);
/// Asks first, and then leads to the library's login screen or, if it has none, to My Books.
void logoutPressed(LibraryPtr library);

/// Whether the library, which had been signed in to, asks for a sign-in again: a request of it found the reader
/// signed out. Its failure is then told as that (`tellSignedOut`), not as one of its own.
bool isSignedOut(const LibraryPtr& library);
/// Tells the reader that the library has signed them out, and offers to sign in again.
void tellSignedOut(LibraryPtr library);

/// Shows an alert when the libraries cannot be reached.
bool requireOnline();
void showConnectionIssue();

} // namespace lq
