/// The headers of MPEG audio frames (ISO/IEC 11172-3 and 13818-3, and MPEG 2.5).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ust {

using Bytes = std::span<const std::uint8_t>;

struct Mp3FrameInfo {
    static constexpr std::size_t headerSize = 4;
    static constexpr int maxSamples = 1152;

    /// Nothing unless the bytes begin with a valid header.
    static std::optional<Mp3FrameInfo> parse(Bytes bytes);

    double seconds() const { return static_cast<double>(samples) / sampleRate; }
    /// The size that frames of this bit rate have on average, padding included.
    double meanSize() const { return seconds() * bitRate / 8; }
    bool sameKindAs(const Mp3FrameInfo& other) const { return layer == other.layer && sampleRate == other.sampleRate; }

    bool mpeg1;
    int layer;
    int bitRate;
    bool lowestBitRate;
    int sampleRate;
    int channels;
    /// For each channel.
    int samples;
    /// In bytes, with the header.
    std::size_t size;
};

/// The totals that encoders put in a file's first frame ("Xing", "Info" or "VBRI"). That frame holds no sound.
struct Mp3Summary {
    static std::optional<Mp3Summary> parse(const Mp3FrameInfo& info, Bytes frame);

    bool variableBitRate = true;
    /// Zero where the encoder gave none.
    std::uint32_t frameCount = 0;
    std::uint32_t byteCount = 0;
};

} // namespace ust
