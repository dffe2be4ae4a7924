#include "platform/mount_points.h"

#include <algorithm>
#include <set>

#include <mntent.h>

namespace lq {
namespace {

/// Without the empty last element that a trailing separator gives.
std::filesystem::path normal(const std::filesystem::path& path) {
    std::filesystem::path cleaned = path.lexically_normal();
    return cleaned.has_filename() || cleaned == cleaned.root_path() ? cleaned : cleaned.parent_path();
}

/// The mount points that a table lists, with what each mounts; `getmntent` undoes the table's escapes.
template <class Use>
void forEachEntry(const std::filesystem::path& table, Use use) {
    FILE* file = setmntent(table.c_str(), "re");
    if (!file)
        return;
    mntent entry{};
    char buffer[4096];
    while (getmntent_r(file, &entry, buffer, sizeof buffer))
        use(normal(entry.mnt_dir), std::string(entry.mnt_fsname));
    endmntent(file);
}

bool holds(const std::filesystem::path& outer, const std::filesystem::path& inner) {
    const auto [end, ignored] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

} // namespace

std::optional<UnmountedDisk> unmountedDiskHolding(const std::filesystem::path& folder,
                                                  const std::filesystem::path& table) {
    std::error_code error;
    // Through the links that lead to the folder, to the disk that holds it.
    const std::filesystem::path target = normal(std::filesystem::weakly_canonical(folder, error));
    if (error)
        return std::nullopt;
    std::set<std::filesystem::path> mounted;
    forEachEntry("/proc/self/mounts",
                 [&](const std::filesystem::path& point, const std::string&) { mounted.insert(point); });
    std::optional<UnmountedDisk> innermost;
    forEachEntry(table, [&](const std::filesystem::path& point, const std::string& source) {
        // Swap and the root have no folder of their own to stand empty.
        if (!point.is_absolute() || point == point.root_path() || !holds(point, target) || mounted.contains(point))
            return;
        if (!innermost || holds(innermost->mountPoint, point))
            innermost = UnmountedDisk{point, source};
    });
    return innermost;
}

} // namespace lq
