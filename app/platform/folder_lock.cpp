#include "platform/folder_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lq {

FolderOwnership ownFolder(const std::filesystem::path& folder) {
    // Held open, and so locked, until the process ends; not inherited by the programs that it starts.
    static int held = -1;
    if (held >= 0)
        return FolderOwnership::Owned;
    const std::filesystem::path lock = folder / ".lock";
    int file = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A folder that has become read-only still holds the lock file, and a lock needs no right to write.
    if (file < 0)
        file = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return FolderOwnership::Unlockable;
    if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
        held = file;
        return FolderOwnership::Owned;
    }
    const bool elsewhere = errno == EWOULDBLOCK;
    ::close(file);
    return elsewhere ? FolderOwnership::HeldElsewhere : FolderOwnership::Unlockable;
}

} // namespace lq
