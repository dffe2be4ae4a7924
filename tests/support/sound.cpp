#include "support/sound.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace test {

namespace {

constexpr double loudness = 12000;
constexpr int quietestAudible = 1000;

} // namespace

Samples synthesise(const std::vector<Tone>& tones, int sampleRate) {
    Samples samples;
    double phase = 0;
    for (const Tone& tone : tones) {
        for (long i = std::lround(tone.seconds * sampleRate); i > 0; --i) {
            phase += 2 * std::numbers::pi * tone.hertz / sampleRate;
            samples.push_back(tone.hertz > 0 ? static_cast<std::int16_t>(loudness * std::sin(phase)) : 0);
        }
    }
    return samples;
}

std::string encodeMp3(const Samples& samples, const Mp3Format& format) {
    constexpr int fastest = 9;
    const std::unique_ptr<lame_global_flags, decltype(&lame_close)> owner(lame_init(), lame_close);
    lame_global_flags* lame = owner.get();
    lame_set_in_samplerate(lame, format.sampleRate);
    lame_set_out_samplerate(lame, format.sampleRate);
    lame_set_num_channels(lame, format.channels);
    lame_set_quality(lame, fastest);
    lame_set_bWriteVbrTag(lame, format.summary);
    if (format.bitRate > 0)
        lame_set_brate(lame, format.bitRate);
    else
        lame_set_VBR(lame, vbr_default);
    if (lame_init_params(lame) < 0)
        throw std::runtime_error("LAME refuses the format");

    std::vector<unsigned char> bytes(samples.size() * 4 + 16384);
    const int capacity = static_cast<int>(bytes.size());
    int size = lame_encode_buffer(lame, samples.data(), samples.data(), static_cast<int>(samples.size()), bytes.data(),
                                  capacity);
    size += lame_encode_flush(lame, bytes.data() + size, capacity - size);
    if (format.summary)
        lame_get_lametag_frame(lame, bytes.data(), bytes.size());
    return {bytes.begin(), bytes.begin() + size};
}

std::string mp3Of(const std::vector<Tone>& tones, const Mp3Format& format) {
    return encodeMp3(synthesise(tones, format.sampleRate), format);
}

double pitchOf(std::span<const std::int16_t> samples, int sampleRate) {
    // The median period, which a join or a click does not move.
    std::vector<double> periods;
    double lastRise = -1;
    bool wasLow = false;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        wasLow = wasLow || samples[i - 1] < -quietestAudible;
        if (!wasLow || samples[i] < 0)
            continue;
        const double rise = static_cast<double>(i) - static_cast<double>(samples[i]) / (samples[i] - samples[i - 1]);
        if (lastRise >= 0)
            periods.push_back(rise - lastRise);
        lastRise = rise;
        wasLow = false;
    }
    std::ranges::sort(periods);
    return periods.empty() ? 0 : sampleRate / periods[periods.size() / 2];
}

std::vector<HeardTone> tonesIn(const Samples& samples, int sampleRate) {
    constexpr double windowSeconds = 0.02;
    constexpr double samePitch = 0.06;
    constexpr double shortestTone = 0.07;
    const auto window = static_cast<std::size_t>(windowSeconds * sampleRate);

    std::vector<HeardTone> tones;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        const double hertz = pitchOf(std::span(samples).subspan(at, window), sampleRate);
        const double start = static_cast<double>(at) / sampleRate;
        const double end = static_cast<double>(at + window) / sampleRate;
        if (!tones.empty() && std::abs(hertz - tones.back().hertz) <= samePitch * hertz)
            tones.back().end = end;
        else
            tones.push_back({hertz, start, end});
    }
    std::erase_if(tones, [](const HeardTone& tone) { return tone.hertz == 0 || tone.seconds() < shortestTone; });
    for (HeardTone& tone : tones) {
        const auto first = static_cast<std::size_t>(tone.start * sampleRate);
        const auto count = static_cast<std::size_t>(tone.seconds() * sampleRate) - 1;
        tone.hertz = pitchOf(std::span(samples).subspan(first, count), sampleRate);
    }
    return tones;
}

} // namespace test
