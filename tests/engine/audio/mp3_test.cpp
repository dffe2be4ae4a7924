#include "audio/lame_decoder.h"
#include "foundation/memorystream.h"
#include "foundation/resource_loaders.h"
#include "support/sound.h"

#include <gmock/gmock.h>
#include <ust/stream.h>

#include <cmath>
#include <cstring>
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

/// A streamed book's file as the engine gets it: an answer of the host's HTTP, read through its stream callbacks.
class StreamedFile {
public:
    explicit StreamedFile(std::string bytes) : bytes_(std::move(bytes)) {
        current_ = this;
        ust_stream_setOnHTTPGet([](const char*, unsigned, const char**) { return ust_stream_newReadStream(); });
        ust_stream_setOnOpen([](int) { return current_->open_ = true; });
        ust_stream_setOnIsOpen([](int) { return current_->open_; });
        ust_stream_setOnClose([](int) { current_->open_ = false; });
        ust_stream_setOnSize([](int) { return std::ssize(current_->bytes_); });
        ust_stream_setOnTell([](int) { return current_->position_; });
        ust_stream_setOnSeek([](int, std::int64_t offset, int whence) {
            const std::int64_t origin = whence == 0 ? 0 : whence == 1 ? current_->position_ : current_->size();
            current_->position_ = origin + offset;
            return current_->position_ >= 0 && current_->position_ <= current_->size();
        });
        ust_stream_setOnRead([](int, void* buffer, std::uint64_t length) { return current_->read(buffer, length); });
    }

    ~StreamedFile() {
        ust_stream_setOnHTTPGet(nullptr);
        ust_stream_setOnOpen(nullptr);
        ust_stream_setOnIsOpen(nullptr);
        ust_stream_setOnClose(nullptr);
        ust_stream_setOnSize(nullptr);
        ust_stream_setOnTell(nullptr);
        ust_stream_setOnSeek(nullptr);
        ust_stream_setOnRead(nullptr);
    }

    StreamPtr load() { return HTTPResourceLoader("http://127.0.0.1:9/book/", {}).loadResource("1.mp3", "audio/mpeg"); }
    std::int64_t size() const { return std::ssize(bytes_); }

    std::int64_t bytesRead = 0;
    std::int64_t furthestRead = 0;

private:
    std::int64_t read(void* buffer, std::uint64_t length) {
        const auto count = std::clamp<std::int64_t>(size() - position_, 0, static_cast<std::int64_t>(length));
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        bytesRead += count;
        furthestRead = std::max(furthestRead, position_);
        return count;
    }

    static inline StreamedFile* current_ = nullptr;
    std::string bytes_;
    bool open_ = false;
    std::int64_t position_ = 0;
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

TEST(Mp3, SeeksAStreamedVariableBitRateExactlyAndFetchesOnlyWhatTheSeekNeeds) {
    constexpr int seconds = 90;
    const auto pitchAt = [](double time) { return 300 + 50 * (static_cast<int>(time) % 20); };
    std::vector<test::Tone> tones;
    for (int second = 0; second < seconds; ++second)
        tones.push_back({static_cast<double>(pitchAt(second)), 1});
    StreamedFile file(test::mp3Of(tones, {.sampleRate = 44100, .channels = 2, .bitRate = 0, .summary = true}));
    const auto expectAt = [&](LameDecoder& decoder, double target) {
        ASSERT_TRUE(decoder.seekSeconds(target)) << target;
        EXPECT_NEAR(decoder.tellSeconds(), target, 0.001);
        // A tenth of a second from a change of tone, so that the tone says whether the seek went that far wrong.
        EXPECT_NEAR(pitchAtCursor(decoder), pitchAt(target), 15) << target;
    };

    const StreamPtr stream = file.load();
    ASSERT_TRUE(stream && stream->isRemote());
    LameDecoder decoder(stream);
    ASSERT_TRUE(decoder.open());
    EXPECT_NEAR(decoder.getDuration(), seconds, seconds / 100.0);
    EXPECT_LT(file.furthestRead, file.size() / 20);
    expectAt(decoder, 3.1);
    EXPECT_LT(file.furthestRead, file.size() / 4);
    for (const double target : {61.1, 35.9, 48.1, 66.9, 31.1})
        expectAt(decoder, target);
    EXPECT_LT(file.furthestRead, file.size() * 4 / 5);

    // The engine opens a file again when the reader comes back to it. What was counted then is not fetched again.
    decoder.close();
    const std::int64_t fetchedBefore = file.bytesRead;
    LameDecoder again(file.load());
    ASSERT_TRUE(again.open());
    expectAt(again, 64.9);
    EXPECT_LT(file.bytesRead - fetchedBefore, file.size() / 4);
    expectAt(again, 88.1);
}

TEST(Mp3, ScansAsManyFramesAsAskedBeforeTrustingABitRate) {
    // The change of bit rate comes after the frames that opening looks at by default.
    const std::string joined =
        test::mp3Of({{440, 1}}, {.sampleRate = 22050, .bitRate = 128}) + test::mp3Of({{440, 3}}, {.bitRate = 32});
    for (const auto& [limit, seconds] : {std::pair{Mp3Decoder::defaultScanFrameLimit, 1 + 3 * 32 / 128.0},
                                         {std::int64_t{100}, 4.0},
                                         {std::int64_t{-1}, 4.0}}) {
        // Each of the two files was padded to whole frames.
        EXPECT_NEAR(getMp3Duration(std::make_shared<memorystream>(joined), limit).value_or(0), seconds, 0.2) << limit;
    }
}

TEST(Mp3, DecodesTheFramesBeforeASeeksTargetSoThatItsDataIsWhole) {
    // At a low bit rate a frame's data begins in the frames before it.
    const std::string bytes = test::mp3Of({{440, 4}}, {.sampleRate = 22050, .bitRate = 32});
    const auto loudnessAfterSeek = [&](std::optional<std::int64_t> seekBackFrames) {
        LameDecoder decoder(std::make_shared<memorystream>(bytes));
        if (seekBackFrames)
            decoder.setSeekBackFrames(*seekBackFrames);
        EXPECT_TRUE(decoder.open() && decoder.seekSeconds(2));
        test::Samples samples(decoder.getSamplesPerSecond() / 50);
        EXPECT_EQ(decoder.read(samples.data(), std::ssize(samples) * 2), std::ssize(samples) * 2);
        double sum = 0;
        for (const std::int16_t sample : samples)
            sum += static_cast<double>(sample) * sample;
        return std::sqrt(sum / static_cast<double>(samples.size()));
    };
    constexpr double toneLoudness = 5000;
    EXPECT_GT(loudnessAfterSeek({}), toneLoudness);
    EXPECT_LT(loudnessAfterSeek(0), toneLoudness / 10);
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
