#include "audio/buffered_audio_engine.h"
#include "narrated_book.h"
#include "platform/sound_output.h"
#include "support/sink_recorder.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace ust {
namespace {

using namespace std::chrono_literals;
using Clock = test::SinkRecorder::Clock;
using testing::ElementsAre;

const std::vector<test::Tone> firstFile{{300, 1.5}, {420, 1.5}};
const std::vector<test::Tone> secondFile{{560, 1.5}, {740, 1.5}};
constexpr double pitches[] = {300, 420, 560, 740};

/// A narrated book on the real sound server.
class Player {
public:
    explicit Player(test::NarratedBook book) : book_(std::move(book)) {
        engine = std::make_shared<BufferedAudioEngine>(book_.finish());
        engine->moveToStart();
        engine->playbackStateCallback = [this](bool playing) {
            const std::lock_guard lock(mutex_);
            states_.push_back(playing);
            changed_.notify_all();
        };
        engine->positionCallback = [this](const DocumentPosition&, const DocumentPosition& current) {
            const std::lock_guard lock(mutex_);
            reached_.try_emplace(book_.numberOf(current.item), Clock::now());
            changed_.notify_all();
        };
        engine->startThread();
        engine->setPlaybackInterface(platform::makeSoundOutput());
    }

    ~Player() { engine->stopThread(); }

    std::vector<bool> statesOnceStopped(std::size_t count = 2) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 60s, [&] { return states_.size() >= count; });
        return states_;
    }

    Clock::time_point timeOfReaching(int clip) {
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(changed_.wait_for(lock, 60s, [&] { return reached_.contains(clip); }));
        return reached_[clip];
    }

    std::shared_ptr<BufferedAudioEngine> engine;

private:
    test::NarratedBook book_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> states_;
    std::map<int, Clock::time_point> reached_;
};

test::NarratedBook fourTones(const test::Mp3Format& format) {
    test::NarratedBook book;
    book.addTones(firstFile, format);
    book.addTones(secondFile, format);
    return book;
}

test::NarratedBook longBook() {
    test::NarratedBook book;
    std::vector<test::Tone> tones(10, {300, 10});
    tones.push_back({600, 1});
    book.addTones(tones);
    return book;
}

class AtEverySpeed : public testing::TestWithParam<std::tuple<int, double>> {};

TEST_P(AtEverySpeed, TheSinkHearsTheBookAndThePositionKeepsUp) {
    const auto [channels, speed] = GetParam();
    Player player(fourTones(channels == 2 ? test::Mp3Format{44100, 2, 128} : test::Mp3Format{22050, 1, 32}));
    const test::SinkRecorder recorder;
    player.engine->setAudioSpeed(speed);
    player.engine->startPlaying();
    EXPECT_THAT(player.statesOnceStopped(), ElementsAre(true, false));
    const double stoppedAt = recorder.secondsAt(Clock::now());

    const auto heard = recorder.tones();
    ASSERT_EQ(heard.size(), std::size(pitches));
    for (std::size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(heard[i].hertz, pitches[i], pitches[i] * 0.02);
        if (i > 0) {
            // Between the files lies the silence with which an encoder begins.
            EXPECT_LT(heard[i].start - heard[i - 1].end, i == 2 ? 0.12 : 0.05);
            EXPECT_NEAR(recorder.secondsAt(player.timeOfReaching(i)), heard[i].start, 0.2);
        }
    }
    EXPECT_NEAR((heard.back().end - heard.front().start) * speed, 6, 0.35);
    EXPECT_GT(stoppedAt, heard.back().end - 0.05);
}

INSTANTIATE_TEST_SUITE_P(Narration, AtEverySpeed,
                         testing::Combine(testing::Values(1, 2), testing::Values(0.75, 1.0, 1.5, 2.0, 3.0)));

TEST(Narration, TenQuickStepsRestartOnce) {
    Player player(longBook());
    const test::SinkRecorder recorder;
    player.engine->startPlaying();
    player.timeOfReaching(0);
    for (int step = 0; step < 10; ++step) {
        player.engine->resyncIfPlaying();
        player.engine->stepNext();
        std::this_thread::sleep_for(30ms);
    }
    EXPECT_THAT(player.statesOnceStopped(), ElementsAre(true, false));
    const auto heard = recorder.tones();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[1].hertz, 600, 10);
    EXPECT_GT(heard[1].start - heard[0].end, 0.4);
}

TEST(Narration, AMoveStraightAfterAStopIsKept) {
    Player player(longBook());
    player.engine->startPlaying();
    player.timeOfReaching(0);
    player.engine->stopPlaying();
    player.engine->moveToEnd();
    const test::SinkRecorder recorder;
    player.engine->startPlaying();
    EXPECT_THAT(player.statesOnceStopped(4), ElementsAre(true, false, true, false));
    ASSERT_FALSE(recorder.tones().empty());
    EXPECT_NEAR(recorder.tones().back().hertz, 600, 10);
    EXPECT_LT(player.timeOfReaching(10) - player.timeOfReaching(0), 9s);
}

TEST(Narration, ClosingTheBookSilencesIt) {
    for (const bool duringRestart : {false, true}) {
        Player player(longBook());
        player.engine->startPlaying();
        player.timeOfReaching(0);
        if (duringRestart)
            player.engine->resyncIfPlaying();
        player.engine->stopThread();
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(test::SinkRecorder().tones().empty());
    }
}

TEST(Narration, LosingTheSoundServerEndsThePlaying) {
    ASSERT_TRUE(std::getenv("LQ_TEST_DESKTOP")) << "this would kill your own sound server";
    Player player(longBook());
    player.engine->startPlaying();
    player.timeOfReaching(0);
    ASSERT_EQ(std::system("kill -KILL $(cat $XDG_RUNTIME_DIR/pulse/pid)"), 0);
    EXPECT_THAT(player.statesOnceStopped(), ElementsAre(true, false));

    player.engine->startPlaying();
    EXPECT_THAT(player.statesOnceStopped(4), ElementsAre(true, false, true, false));

    ASSERT_EQ(std::system("pulseaudio -n --daemonize --exit-idle-time=-1 -L module-native-protocol-unix "
                          "-L 'module-null-sink sink_name=out norewinds=1'"),
              0);
    const test::SinkRecorder recorder;
    EXPECT_TRUE(player.engine->moveToEnd());
    player.engine->startPlaying();
    player.statesOnceStopped(6);
    EXPECT_EQ(recorder.tones().size(), 1u);
}

} // namespace
} // namespace ust
