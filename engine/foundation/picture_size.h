/// The size in pixels that a picture declares in its header, read before anything decodes it: a small file may declare
/// a picture that takes gigabytes once decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ust {

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    std::uint64_t pixels() const { return std::uint64_t{width} * height; }
};

/// Past this many pixels a picture is not shown: decoded, it would take 200 MB. Real books' largest maps and plates
/// stay well below.
constexpr std::uint64_t largestPicturePixels = 50'000'000;

/// From the first bytes of a file, or all of them. None for a file of another kind, or one whose header is cut off.
std::optional<PictureSize> declaredPictureSize(std::string_view bytes);

/// A picture that declares more pixels than the budget. One whose size is unknown is not held back.
inline bool isPastPixelBudget(std::string_view bytes) {
    const auto size = declaredPictureSize(bytes);
    return size && size->pixels() > largestPicturePixels;
}

} // namespace ust
