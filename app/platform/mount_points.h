/// Whether a folder lies on a disk that the system's table of file systems mounts there but that is not mounted now,
/// as a reader's second disk, unplugged or not yet mounted, leaves its mount point: an empty folder that looks like a
/// new one. Any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lq {

struct UnmountedDisk {
    /// The folder that the disk is mounted on, which holds the folder asked about or is it.
    std::filesystem::path mountPoint;
    /// What the table names to mount there, such as a device or a label.
    std::string source;
};

/// The innermost such disk, from `table` (in the form of `/etc/fstab`) and the mounts of this process.
std::optional<UnmountedDisk> unmountedDiskHolding(const std::filesystem::path& folder,
                                                  const std::filesystem::path& table = "/etc/fstab");

} // namespace lq
