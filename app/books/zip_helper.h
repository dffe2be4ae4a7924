/// Looks into zip archives and unpacks them, through the reading engine. Any thread may call these.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <ust/zip.h>
#include <vector>

namespace lq::LQZipHelper {

/// In the archive's order; none for a file that is no archive.
std::vector<std::string> entryNames(const std::filesystem::path& archive);

enum class UnzipResult {
    Unpacked,
    /// No archive, a damaged one, an entry that would land outside the destination, or one that could not be written.
    Failed,
    /// Past the limits on what an archive may become, whatever the disk holds.
    TooLarge,
    /// More entries than any book has: refused before anything is written.
    TooManyEntries,
    /// The disk lacks the room, or filled up while unpacking.
    NoRoom,
    Stopped,
};

/// The room on the disk that unpacking leaves for the reader's settings and bookmarks.
inline constexpr std::uintmax_t reservedRoom = std::uintmax_t{64} << 20;

/// Counts the bytes actually written, whatever the archive declares, within the limits of a book unless others are
/// given. The library copies what was unpacked, so the unpacked bytes may take only half of the room that the disk has
/// beyond `reserve`. What was written until it ended stays.
UnzipResult unzip(const std::filesystem::path& archive, const std::filesystem::path& destination,
                  std::stop_token stop = {}, std::uintmax_t reserve = reservedRoom,
                  const ust_zip_limits& limits = ust_zip_bookLimits());

} // namespace lq::LQZipHelper
