/// The pace below which an answer counts as none, far below any real line, and how it is judged, in the library core
/// and in the application alike: over each window of its body an answer must bring what this pace would, and its head
/// must come within a few windows.
#pragma once

#include <chrono>
#include <cstdint>

namespace web {

inline constexpr std::uint64_t leastBytesPerSecond = 1024;
/// How many windows of the pace rule a head may take.
inline constexpr int windowsForAHead = 2;

/// Whether `received` bytes over one window of `window` keep the pace of `floor` bytes a second.
constexpr bool keepsPace(std::uint64_t received, std::chrono::milliseconds window,
                         std::uint64_t floor = leastBytesPerSecond) {
    return received >= floor * static_cast<std::uint64_t>(window.count()) / 1000;
}

} // namespace web
