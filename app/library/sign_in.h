/// Signing in to a library before it is used. It belongs to the main thread.
#pragma once

#include "library/bookshelf_module.h"

namespace lq {

/// Calls `signedIn` once the library can be used, which may be at once. A failure is shown, and ends there.
void signInIfNeeded(LibraryPtr library, sigc::slot<void()> signedIn);

/// Shows an alert when the libraries cannot be reached.
bool requireOnline();

} // namespace lq
