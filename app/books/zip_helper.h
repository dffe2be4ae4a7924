/// Looks into zip archives and unpacks them, through the reading engine. Any thread may call these.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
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

/// What an archive may become. The library copies what was unpacked, so the unpacked bytes may take only half of the
/// room that the disk has beyond `reserve`, which is left for the reader's settings and bookmarks.
struct UnzipLimits {
    std::uintmax_t largestTotal = std::uintmax_t{8} << 30;
    /// Of unpacked to packed bytes, over the whole archive, past the allowance that any archive has: the silence of a
    /// recording packs well, and so does a small book's text.
    std::uintmax_t largestRatio = 100;
    std::uintmax_t allowance = std::uintmax_t{256} << 20;
    std::uintmax_t reserve = std::uintmax_t{64} << 20;
    /// The largest books, with a recording and a text for every phrase, have some thousands of files.
    std::size_t mostEntries = 50'000;
    /// What a file takes on a disk however small it is, counted in the bytes that it writes.
    std::uintmax_t leastPerFile = 4096;
};

/// Counts the bytes actually written, whatever the archive declares, and at least `leastPerFile` for each file. What
/// was written until it ended stays.
UnzipResult unzip(const std::filesystem::path& archive, const std::filesystem::path& destination,
                  std::stop_token stop = {}, const UnzipLimits& limits = {});

} // namespace lq::LQZipHelper
