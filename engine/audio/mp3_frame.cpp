#include "audio/mp3_frame.h"

#include <algorithm>
#include <string_view>

namespace ust {
namespace {

/// In kbit/s, by bit-rate index from 1.
constexpr int mpeg1BitRates[3][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
};
constexpr int mpeg2BitRates[2][14] = {
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr int mpeg1SampleRates[] = {44100, 48000, 32000};

enum Version { Mpeg25 = 0, ReservedVersion = 1, Mpeg2 = 2, Mpeg1 = 3 };
constexpr unsigned syncBits = 0x7FF;
constexpr unsigned singleChannelMode = 3;

/// Takes fields off the front of a frame. Past the end, numbers are zero and texts do not match.
class Fields {
public:
    Fields(Bytes frame, std::size_t start) : rest_(frame) { take(start); }

    Bytes take(std::size_t count) {
        const Bytes taken = rest_.first(std::min(count, rest_.size()));
        rest_ = rest_.subspan(taken.size());
        return taken.size() == count ? taken : Bytes{};
    }

    std::uint32_t number() {
        std::uint32_t value = 0;
        for (const std::uint8_t byte : take(sizeof value))
            value = value << 8 | byte;
        return value;
    }

    std::string_view name() {
        const Bytes bytes = take(4);
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }

private:
    Bytes rest_;
};

std::optional<Mp3Summary> parseXing(const Mp3FrameInfo& info, Bytes frame) {
    enum Flag { HasFrameCount = 1, HasByteCount = 2 };
    const bool mono = info.channels == 1;
    const std::size_t sideInfoSize = info.mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);

    Fields fields(frame, Mp3FrameInfo::headerSize + sideInfoSize);
    const std::string_view name = fields.name();
    if (name != "Xing" && name != "Info")
        return std::nullopt;

    Mp3Summary summary{.variableBitRate = name == "Xing"};
    const std::uint32_t flags = fields.number();
    if (flags & HasFrameCount)
        summary.frameCount = fields.number();
    if (flags & HasByteCount)
        summary.byteCount = fields.number();
    return summary;
}

std::optional<Mp3Summary> parseVbri(Bytes frame) {
    constexpr std::size_t start = 36;
    constexpr std::size_t versionDelayAndQualitySize = 6;

    Fields fields(frame, start);
    if (fields.name() != "VBRI")
        return std::nullopt;
    fields.take(versionDelayAndQualitySize);
    Mp3Summary summary;
    summary.byteCount = fields.number();
    summary.frameCount = fields.number();
    return summary;
}

} // namespace

std::optional<Mp3FrameInfo> Mp3FrameInfo::parse(Bytes bytes) {
    const std::uint32_t header = Fields(bytes, 0).number();
    const auto bits = [header](int lowest, int count) { return header >> lowest & ((1u << count) - 1); };
    const unsigned version = bits(19, 2);
    const int layer = 4 - static_cast<int>(bits(17, 2));
    const unsigned bitRateIndex = bits(12, 4);
    const unsigned sampleRateIndex = bits(10, 2);
    if (bits(21, 11) != syncBits || version == ReservedVersion || layer == 4 || bitRateIndex == 0 ||
        bitRateIndex == 15 || sampleRateIndex == 3)
        return std::nullopt;

    Mp3FrameInfo info{.mpeg1 = version == Mpeg1, .layer = layer};
    const auto& bitRates = info.mpeg1 ? mpeg1BitRates[layer - 1] : mpeg2BitRates[layer == 1 ? 0 : 1];
    info.bitRate = bitRates[bitRateIndex - 1] * 1000;
    info.lowestBitRate = bitRateIndex == 1;
    info.sampleRate = mpeg1SampleRates[sampleRateIndex] / (version == Mpeg25 ? 4 : version == Mpeg2 ? 2 : 1);
    info.channels = bits(6, 2) == singleChannelMode ? 1 : 2;
    info.samples = layer == 1 ? 384 : layer == 3 && !info.mpeg1 ? 576 : maxSamples;

    const int slotSize = layer == 1 ? 4 : 1;
    const int slots = info.samples / 8 / slotSize * info.bitRate / info.sampleRate + static_cast<int>(bits(9, 1));
    info.size = static_cast<std::size_t>(slots * slotSize);
    return info;
}

std::optional<Mp3Summary> Mp3Summary::parse(const Mp3FrameInfo& info, Bytes frame) {
    if (info.layer != 3)
        return std::nullopt;
    auto summary = parseXing(info, frame);
    return summary ? summary : parseVbri(frame);
}

} // namespace ust
