/// Conversions of 16-bit PCM, all in place.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ust {

/// A linear rise from silence over the whole span.
void fadeIn(std::span<std::int16_t> samples);

void stereoToMono(std::vector<std::int16_t>& samples);

/// Linear interpolation of mono PCM to a lower rate.
void resamplePcm(std::vector<std::int16_t>& samples, unsigned fromRate, unsigned toRate);

} // namespace ust
