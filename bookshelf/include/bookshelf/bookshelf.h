/// The bookshelf engine keeps a reader's books and subscriptions, and speaks to their library services.
///
/// The host gives the engine a thread by calling bs_initialize on it. Every callback arrives on that thread, and every
/// call is made there (see bs_runOnEngineThread) unless its description begins "From any thread". Texts are
/// zero-terminated UTF-8. A call that cannot start, or is given a null record or a handle that is released or of the
/// wrong type, answers false, null or a handle of the type None, and raises no callback. The host releases each handle
/// that it is given, apart from those inside another handle's records.
#pragma once

#include <bookshelf/engine.h>
#include <bookshelf/library.h>
#include <bookshelf/magazines.h>
#include <bookshelf/providers.h>
