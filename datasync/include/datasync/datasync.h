/// The data-sync client keeps a reader's settings, bookmarks, positions, recent books, lexicons and pasted texts on
/// this machine and, with an account, in step with the sync service.
///
/// Nothing here takes a lock: the host makes every call, and delivers every HTTP reply, on one thread. Texts are
/// zero-terminated UTF-8, and a null text counts as empty unless a function says otherwise. A returned `const char*`
/// is valid until the next call of the same function.
#pragma once

#include <datasync/bookmarks.h>
#include <datasync/general_store.h>
#include <datasync/host.h>
#include <datasync/lexicons.h>
#include <datasync/library_list.h>
#include <datasync/reader_settings.h>
#include <datasync/reading.h>
#include <datasync/recent_books.h>
