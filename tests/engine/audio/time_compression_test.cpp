#include "audio/itc.h"
#include "audio/pcm.h"
#include "support/sound.h"

#include <gmock/gmock.h>

namespace ust {
namespace {

using test::Samples;
using testing::ElementsAre;

Samples stretched(const Samples& input, int sampleRate, double speed) {
    constexpr std::size_t bufferLength = 2048;
    ITC compressor;
    Samples output;
    for (std::size_t at = 0; at < input.size(); at += bufferLength) {
        Samples buffer(input.begin() + at, input.begin() + std::min(at + bufferLength, input.size()));
        EXPECT_TRUE(compressor.apply(sampleRate, 1, buffer, speed));
        output.insert(output.end(), buffer.begin(), buffer.end());
    }
    return output;
}

TEST(TimeCompression, ScalesTheLengthAndKeepsThePitchWithoutClicks) {
    for (const int rate : {11025, 16000, 22050, 32000, 44100}) {
        const Samples voice = test::synthesise({{130, 6}}, rate);
        for (double speed = 0.75; speed <= 3; speed += 0.25) {
            SCOPED_TRACE(testing::Message() << rate << " Hz at " << speed);
            const Samples output = stretched(voice, rate, speed);
            EXPECT_NEAR(output.size() * speed / voice.size(), 1, 0.03);
            EXPECT_NEAR(test::pitchOf(output, rate), 130, 2);
            // The last block is too short to hold a cut, and is shortened bluntly.
            const std::span joined = std::span(output).first(output.size() - 1024);
            const auto click = std::ranges::adjacent_find(joined, [](int a, int b) { return std::abs(a - b) > 2500; });
            EXPECT_EQ(click - joined.begin(), std::ssize(joined));
            EXPECT_NEAR(stretched(Samples(rate), rate, speed).size() * speed / rate, 1, 0.01) << "silence";
        }
    }
}

TEST(TimeCompression, FloorsTheSpeedToItsGrid) {
    const Samples voice = test::synthesise({{130, 1}}, 16000);
    EXPECT_EQ(stretched(voice, 16000, 1.1), voice);
    for (const auto& [asked, played] : {std::pair{0.5, 0.75}, {0.99, 0.75}, {1.74, 1.5}, {3.2, 3.0}})
        EXPECT_EQ(stretched(voice, 16000, asked), stretched(voice, 16000, played)) << asked;
}

TEST(TimeCompression, LeavesAloneWhatItCannotProcess) {
    const Samples voice = test::synthesise({{130, 0.1}}, 16000);
    for (const auto& [rate, channels, speed] : {std::tuple{8000, 1, 2.0}, {44100, 2, 2.0}, {16000, 1, 3.25}}) {
        Samples buffer = voice;
        EXPECT_FALSE(ITC().apply(rate, channels, buffer, speed));
        EXPECT_EQ(buffer, voice);
    }
}

TEST(Pcm, MixesFadesAndResamples) {
    Samples samples{32767, 32767, -3, 0, 1000, 3000, 4000, 4000};
    stereoToMono(samples);
    EXPECT_THAT(samples, ElementsAre(32767, -1, 2000, 4000));
    fadeIn(samples);
    EXPECT_THAT(samples, ElementsAre(0, 0, 1000, 3000));

    samples = test::synthesise({{500, 1}}, 48000);
    resamplePcm(samples, 48000, 44100);
    EXPECT_EQ(samples.size(), 44100u);
    EXPECT_NEAR(test::pitchOf(samples, 44100), 500, 1);
}

} // namespace
} // namespace ust
