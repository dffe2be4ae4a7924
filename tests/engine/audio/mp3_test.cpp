#include "audio/lame_decoder.h"
#include "foundation/memorystream.h"
#include "support/sound.h"

#include <gmock/gmock.h>

#include <random>

namespace ust {
namespace {

using test::Mp3Format;

constexpr int toneCount = 24;

double pitchOfSecond(int second) {
    return 300 + 50 * second;
}

/// Silence, a new tone each second, and loud hiss: a variable bit rate goes from its lowest to a high one.
std::string recording(const Mp3Format& format) {
    std::vector<test::Tone> tones{{0, 2}};
    for (int second = 2; second < toneCount; ++second)
        tones.push_back({pitchOfSecond(second), 1});
    test::Samples samples = test::synthesise(tones, format.sampleRate);
    std::minstd_rand random;
    for (int i = 0; i < 6 * format.sampleRate; ++i)
        samples.push_back(static_cast<std::int16_t>(random() % 16000) - 8000);
    return test::encodeMp3(samples, format);
}
constexpr double recordingSeconds = 30;

/// A tag whose picture is full of bytes that look like frames.
std::string coverArt(char flags) {
    const std::string picture = test::mp3Of({{440, 3}}, {.sampleRate = 32000, .bitRate = 128});
    std::string tag = std::string("ID3\3\0", 5) + flags;
    for (int shift : {21, 14, 7, 0})
        tag += static_cast<char>(picture.size() >> shift & 0x7F);
    return tag + picture;
}

double pitchAtCursor(LameDecoder& decoder) {
    const int channels = decoder.getNumChannels();
    test::Samples samples(decoder.getSamplesPerSecond() / 50 * channels);
    decoder.read(samples.data(), std::ssize(samples) * 2);
    return test::pitchOf(samples, decoder.getSamplesPerSecond() * channels);
}

class RemoteStream : public memorystream {
public:
    using memorystream::memorystream;

    bool isRemote() const override { return true; }
    std::int64_t read(void* buffer, std::int64_t length) override {
        const std::int64_t count = memorystream::read(buffer, length);
        bytesRead += count;
        return count;
    }

    std::int64_t bytesRead = 0;
};

TEST(Mp3, MeasuresAndSeeksEveryKindOfFile) {
    const Mp3Format formats[] = {
        {44100, 2, 128, false}, {22050, 1, 32, true}, {16000, 1, 16, false}, {44100, 1, 0, true}, {22050, 1, 0, false},
    };
    for (const Mp3Format& format : formats) {
        SCOPED_TRACE(testing::Message() << format.sampleRate << " Hz, " << format.bitRate << " kbit/s");
        const std::string id3v1 = "TAG" + std::string(125, 'x');
        LameDecoder decoder(std::make_shared<memorystream>(coverArt(0x40) + recording(format) + id3v1));
        ASSERT_TRUE(decoder.open());
        EXPECT_EQ(decoder.getSamplesPerSecond(), format.sampleRate);
        EXPECT_EQ(decoder.getNumChannels(), format.channels);
        EXPECT_NEAR(decoder.getDuration(), recordingSeconds, recordingSeconds / 100);

        for (const double target : {17.2, 2.2, 23.8, 9.8, 10.2}) {
            ASSERT_TRUE(decoder.seekSeconds(target));
            EXPECT_NEAR(decoder.tellSeconds(), target, 0.001);
            EXPECT_NEAR(pitchAtCursor(decoder), pitchOfSecond(static_cast<int>(target)), 15) << target;
        }
    }
}

TEST(Mp3, TimeCountsTheDeliveredSound) {
    LameDecoder decoder(std::make_shared<memorystream>(test::mp3Of({{440, 4}}, {.sampleRate = 16000, .bitRate = 8})));
    ASSERT_TRUE(decoder.open());
    std::int64_t total = 0;
    char bytes[1000];
    while (const std::int64_t count = decoder.read(bytes, sizeof bytes)) {
        total += count;
        ASSERT_NEAR(decoder.tellSeconds(), total / 32000.0, 1e-6);
    }
    EXPECT_NEAR(decoder.tellSeconds(), decoder.getDuration(), 0.01);
    EXPECT_FALSE(decoder.seekSeconds(1e300));
    ASSERT_TRUE(decoder.seekSeconds(-1));
    EXPECT_EQ(decoder.tellSeconds(), 0);
}

TEST(Mp3, DistrustsTheTotalsOfJoinedFilesAndPlaysPastJunk) {
    const Mp3Format format{.bitRate = 0, .summary = true};
    const std::string joined =
        test::mp3Of({{400, 3}}, format) + std::string(5000, '\xFF') + coverArt(0) + test::mp3Of({{800, 3}}, format);
    LameDecoder decoder(std::make_shared<memorystream>(joined));
    ASSERT_TRUE(decoder.open());
    EXPECT_NEAR(decoder.getDuration(), 6, 0.3);
    ASSERT_TRUE(decoder.seekSeconds(5));
    EXPECT_NEAR(pitchAtCursor(decoder), 800, 15);
}

TEST(Mp3, NeverScansARemoteFileWhole) {
    std::vector<test::Tone> tones;
    for (int part = 0; part < 12; ++part)
        tones.push_back({pitchOfSecond(part), 10});
    const auto stream = std::make_shared<RemoteStream>(test::mp3Of(tones, {.bitRate = 0, .summary = true}));
    LameDecoder decoder(stream);
    ASSERT_TRUE(decoder.open());
    EXPECT_NEAR(decoder.getDuration(), 120, 1);
    ASSERT_TRUE(decoder.seekSeconds(105));
    EXPECT_NEAR(pitchAtCursor(decoder), pitchOfSecond(10), 15);
    EXPECT_LT(stream->bytesRead, stream->len() / 4);
}

TEST(Mp3, RefusesWhatHoldsNoFramesAndSurvivesDamage) {
    for (const std::string& bytes : {std::string(), std::string(100000, '\xFF'), std::string("ID3"), coverArt(0)})
        EXPECT_EQ(getMp3Duration(std::make_shared<memorystream>(bytes)), std::nullopt);

    std::string damaged = test::mp3Of({{440, 10}});
    std::minstd_rand random;
    for (int i = 0; i < 400; ++i)
        damaged[random() % damaged.size()] = static_cast<char>(random());
    LameDecoder decoder(std::make_shared<memorystream>(damaged));
    ASSERT_TRUE(decoder.open());
    std::vector<char> pcm(1 << 20);
    EXPECT_NEAR(decoder.read(pcm.data(), std::ssize(pcm)) / 44100.0, 10, 1);
}

} // namespace
} // namespace ust
