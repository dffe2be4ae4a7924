/// Sound for tests: tones, MP3 files made of them, and an ear that tells which tones a recording holds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace test {

using Samples = std::vector<std::int16_t>;

struct Tone {
    /// Zero is silence.
    double hertz;
    double seconds;
};

/// One channel, without a jump where the tones meet.
Samples synthesise(const std::vector<Tone>& tones, int sampleRate);

struct Mp3Format {
    int sampleRate = 22050;
    int channels = 1;
    /// In kbit/s. Zero is a variable bit rate.
    int bitRate = 32;
    /// Whether the first frame declares the file's totals.
    bool summary = false;
};

/// Every channel gets the same samples.
std::string encodeMp3(const Samples& samples, const Mp3Format& format = {});
std::string mp3Of(const std::vector<Tone>& tones, const Mp3Format& format = {});

/// The frequency of the one tone in the samples; zero for silence.
double pitchOf(std::span<const std::int16_t> samples, int sampleRate);

struct HeardTone {
    double hertz;
    double start;
    double end;

    double seconds() const { return end - start; }
};

/// The steady tones of a recording, in order. Silence between them is left out, so a gap splits a tone in two.
std::vector<HeardTone> tonesIn(const Samples& samples, int sampleRate);

} // namespace test
