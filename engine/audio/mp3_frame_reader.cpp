#include "audio/mp3_frame_reader.h"

#include <algorithm>
#include <string_view>

namespace ust {
namespace {

constexpr std::size_t readSize = 16384;
/// A stream that goes on this long without a frame holds no more sound, and is not worth downloading.
constexpr std::int64_t longestJunk = 1 << 20;
constexpr std::int64_t id3v1Size = 128;
constexpr std::int64_t id3v2HeaderSize = 10;
constexpr std::int64_t apeHeaderSize = 32;

bool startsWith(Bytes bytes, std::string_view name, std::int64_t leastSize) {
    return std::ssize(bytes) >= leastSize && std::ranges::equal(bytes.first(name.size()), name);
}

/// Zero unless the bytes begin with a valid header.
std::int64_t sizeOfId3v2Tag(Bytes header) {
    constexpr std::uint8_t hasFooter = 0x10;
    if (!startsWith(header, "ID3", id3v2HeaderSize) || header[3] < 2 || header[3] > 4)
        return 0;
    std::int64_t size = 0;
    for (const std::uint8_t sevenBits : header.subspan(6, 4)) {
        if (sevenBits > 0x7F)
            return 0;
        size = size << 7 | sevenBits;
    }
    return id3v2HeaderSize + size + (header[3] == 4 && header[5] & hasFooter ? id3v2HeaderSize : 0);
}

/// An APE tag's header and footer are alike. Zero unless the bytes begin with one of them.
std::int64_t sizeOfApeTag(Bytes header) {
    constexpr std::uint8_t hasHeader = 0x80;
    if (!startsWith(header, "APETAGEX", apeHeaderSize))
        return 0;
    const std::int64_t size = header[12] | header[13] << 8 | header[14] << 16 | std::int64_t{header[15]} << 24;
    return size + (header[23] & hasHeader ? apeHeaderSize : 0);
}

} // namespace

void Mp3FrameReader::moveTo(std::int64_t offset) {
    position_ = offset;
    previous_.reset();
}

std::optional<Mp3Frame> Mp3FrameReader::next() {
    for (std::int64_t junk = 0; junk < longestJunk; ++junk) {
        const Bytes header = bytesAt(position_, Mp3FrameInfo::headerSize);
        if (header.size() < Mp3FrameInfo::headerSize)
            break;
        const auto info = Mp3FrameInfo::parse(header);
        // Any data holds bytes that look like a header, so a frame needs a neighbour to be believed.
        if (info && ((previous_ && previous_->sameKindAs(*info)) || isFollowedByItsKind(*info))) {
            const Bytes bytes = bytesAt(position_, info->size);
            if (bytes.size() < info->size)
                break;
            const Mp3Frame frame{position_, *info, bytes.first(info->size)};
            position_ += std::ssize(frame.bytes);
            previous_ = info;
            return frame;
        }
        moveTo(position_ + std::max<std::int64_t>(sizeOfTagAt(position_), 1));
    }
    return std::nullopt;
}

bool Mp3FrameReader::isFollowedByItsKind(const Mp3FrameInfo& info) {
    const Bytes bytes = bytesAt(position_, info.size + Mp3FrameInfo::headerSize);
    if (bytes.size() <= info.size)
        return bytes.size() == info.size;
    const auto following = Mp3FrameInfo::parse(bytes.subspan(info.size));
    return following && following->sameKindAs(info);
}

std::int64_t Mp3FrameReader::sizeOfTagAt(std::int64_t offset) {
    const Bytes header = bytesAt(offset, apeHeaderSize);
    return sizeOfId3v2Tag(header) + sizeOfApeTag(header);
}

std::int64_t Mp3FrameReader::findEndOfSound() {
    std::int64_t end = stream_.len();
    if (end >= id3v1Size && startsWith(bytesAt(end - id3v1Size, id3v1Size), "TAG", id3v1Size))
        end -= id3v1Size;
    if (end >= apeHeaderSize)
        end -= std::min(end, sizeOfApeTag(bytesAt(end - apeHeaderSize, apeHeaderSize)));
    return end;
}

Bytes Mp3FrameReader::bytesAt(std::int64_t offset, std::size_t count) {
    const std::int64_t windowEnd = windowStart_ + std::ssize(window_);
    if (offset >= windowStart_ && offset + static_cast<std::int64_t>(count) <= windowEnd)
        return Bytes(window_).subspan(offset - windowStart_);

    const bool continues = offset >= windowStart_ && offset <= windowEnd;
    window_.erase(window_.begin(), continues ? window_.begin() + (offset - windowStart_) : window_.end());
    windowStart_ = offset;
    const std::int64_t kept = std::ssize(window_);
    if (stream_.tell() == offset + kept || stream_.seek(offset + kept)) {
        window_.resize(std::max(count, readSize));
        window_.resize(kept + stream_.readFully(window_.data() + kept, std::ssize(window_) - kept));
    }
    return window_;
}

} // namespace ust
