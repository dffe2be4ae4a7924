/// One program at a time owns the reader's data folder, since each keeps its shelf, places and settings in memory and
/// writes them whole: two at once would each write over what the other saved. The lock is the file system's own
/// (`flock`, which network file systems carry to the server), so it holds across sessions and machines that share
/// the folder, and it ends with the process however it ends. Main thread.
#pragma once

#include <filesystem>

namespace lq {

enum class FolderOwnership {
    /// This process holds the folder until it ends.
    Owned,
    /// Another process holds it.
    HeldElsewhere,
    /// No lock could be taken, as on a read-only folder; the folder is used without one.
    Unlockable,
};

/// Takes the lock of the folder for the life of the process. Taking it again is allowed and changes nothing.
FolderOwnership ownFolder(const std::filesystem::path& folder);

} // namespace lq
