/// Walks the frames of an MP3 stream, past tags and junk. Its decoder owns it.
#pragma once

#include "audio/mp3_frame.h"
#include "foundation/ustream.h"

namespace ust {

struct Mp3Frame {
    std::int64_t offset;
    Mp3FrameInfo info;
    /// Valid until the reader is used again.
    Bytes bytes;
};

class Mp3FrameReader {
public:
    /// The stream is open, and outlives the reader.
    explicit Mp3FrameReader(ustream& stream) : stream_(stream) {}

    /// Goes on from any byte: the next frame is searched for.
    void moveTo(std::int64_t offset);

    /// Nothing at the end of the sound.
    std::optional<Mp3Frame> next();

    /// Whether the sound ended early because the stream could not be read.
    bool failed() const { return stream_.failed(); }

    /// Where the sound ends and the ID3v1 and APE tags at the end of the stream begin.
    std::int64_t findEndOfSound();

private:
    /// At least `count` bytes from `offset` on, unless the stream ends first.
    Bytes bytesAt(std::int64_t offset, std::size_t count);
    std::int64_t sizeOfTagAt(std::int64_t offset);
    bool isFollowedByItsKind(const Mp3FrameInfo& info);

    ustream& stream_;
    std::vector<std::uint8_t> window_;
    std::int64_t windowStart_ = 0;
    std::int64_t position_ = 0;
    /// The frame that ends at `position_`, if one does.
    std::optional<Mp3FrameInfo> previous_;
};

} // namespace ust
