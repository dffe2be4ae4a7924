#include "foundation/picture_size.h"

#include <algorithm>

namespace ust {
namespace {

std::uint32_t byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

/// Zero past the end.
std::uint32_t bigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    if (at + count > bytes.size())
        return 0;
    std::uint32_t value = 0;
    for (std::size_t index = 0; index < count; ++index)
        value = value << 8 | byteAt(bytes, at + index);
    return value;
}

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    if (at + count > bytes.size())
        return 0;
    std::uint32_t value = 0;
    for (std::size_t index = count; index-- > 0;)
        value = value << 8 | byteAt(bytes, at + index);
    return value;
}

/// Empty past the end.
std::string_view partOf(std::string_view bytes, std::size_t at, std::size_t count) {
    return at < bytes.size() ? bytes.substr(at, count) : std::string_view();
}

std::optional<PictureSize> sizeIfWhole(std::string_view bytes, std::size_t end, PictureSize size) {
    return end <= bytes.size() ? std::optional(size) : std::nullopt;
}

std::optional<PictureSize> pngSize(std::string_view bytes) {
    return sizeIfWhole(bytes, 24, {bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4)});
}

std::optional<PictureSize> gifSize(std::string_view bytes) {
    return sizeIfWhole(bytes, 10, {littleEndian(bytes, 6, 2), littleEndian(bytes, 8, 2)});
}

std::optional<PictureSize> bmpSize(std::string_view bytes) {
    const auto height = static_cast<std::int32_t>(littleEndian(bytes, 22, 4));
    // A negative height stands for rows from the top down.
    const std::uint32_t rows =
        height < 0 ? 0u - static_cast<std::uint32_t>(height) : static_cast<std::uint32_t>(height);
    return sizeIfWhole(bytes, 26, {littleEndian(bytes, 18, 4), rows});
}

/// The segments before the first frame are skipped by their lengths.
std::optional<PictureSize> jpegSize(std::string_view bytes) {
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (byteAt(bytes, at) != 0xFF)
            return std::nullopt;
        const std::uint32_t marker = byteAt(bytes, at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame)
            return sizeIfWhole(bytes, at + 9, {bigEndian(bytes, at + 7, 2), bigEndian(bytes, at + 5, 2)});
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt;
        at += 2 + bigEndian(bytes, at + 2, 2);
    }
    return std::nullopt;
}

std::optional<PictureSize> webpSize(std::string_view bytes) {
    const std::string_view chunk = partOf(bytes, 12, 4);
    if (chunk == "VP8X")
        return sizeIfWhole(bytes, 30, {littleEndian(bytes, 24, 3) + 1, littleEndian(bytes, 27, 3) + 1});
    if (chunk == "VP8L") {
        const std::uint32_t bits = littleEndian(bytes, 21, 4);
        return sizeIfWhole(bytes, 25, {(bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1});
    }
    if (chunk == "VP8 ")
        return sizeIfWhole(bytes, 30, {littleEndian(bytes, 26, 2) & 0x3FFF, littleEndian(bytes, 28, 2) & 0x3FFF});
    return std::nullopt;
}

/// The largest of the sizes of its images: a picture may be a grid of tiles, each with a size of its own.
std::optional<PictureSize> isoMediaSize(std::string_view bytes) {
    std::optional<PictureSize> largest;
    for (std::size_t at = bytes.find("ispe"); at != std::string_view::npos; at = bytes.find("ispe", at + 4)) {
        const PictureSize size{bigEndian(bytes, at + 8, 4), bigEndian(bytes, at + 12, 4)};
        if (at + 16 <= bytes.size() && (!largest || size.pixels() > largest->pixels()))
            largest = size;
    }
    return largest;
}

} // namespace

std::optional<PictureSize> declaredPictureSize(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return pngSize(bytes);
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
        return gifSize(bytes);
    if (bytes.starts_with("\xFF\xD8"))
        return jpegSize(bytes);
    if (bytes.starts_with("BM"))
        return bmpSize(bytes);
    if (bytes.starts_with("RIFF") && partOf(bytes, 8, 4) == "WEBP")
        return webpSize(bytes);
    if (partOf(bytes, 4, 4) == "ftyp")
        return isoMediaSize(bytes);
    return std::nullopt;
}

} // namespace ust
