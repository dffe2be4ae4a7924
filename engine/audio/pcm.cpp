#include "audio/pcm.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ust {

void fadeIn(std::span<std::int16_t> samples) {
    const auto count = static_cast<float>(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<float>(i) / count * samples[i]);
}

void stereoToMono(std::vector<std::int16_t>& samples) {
    const std::size_t frames = samples.size() / 2;
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>((samples[2 * i] + samples[2 * i + 1]) / 2);
    samples.resize(frames);
}

void resamplePcm(std::vector<std::int16_t>& samples, unsigned fromRate, unsigned toRate) {
    assert(toRate <= fromRate);
    const double step = static_cast<double>(fromRate) / toRate;
    const auto count = static_cast<std::size_t>(std::lround(static_cast<double>(samples.size()) / step));
    for (std::size_t i = 0; i < count; ++i) {
        const double place = static_cast<double>(i) * step;
        // The last sample is held. A zero there would click at the end of every buffer.
        const std::size_t left = std::min(static_cast<std::size_t>(place), samples.size() - 1);
        const std::size_t right = std::min(left + 1, samples.size() - 1);
        const double fraction = place - static_cast<double>(left);
        samples[i] = static_cast<std::int16_t>(samples[left] + fraction * (samples[right] - samples[left]));
    }
    samples.resize(count);
}

} // namespace ust
