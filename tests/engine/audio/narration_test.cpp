#include "audio/buffered_audio_engine.h"
#include "audio/host_playback_device.h"
#include "narrated_book.h"
#include "support/folders.h"

#include <gmock/gmock.h>
#include <ust/math.h>

namespace ust {
namespace {

using testing::ElementsAre;

/// A host's sound output that plays a buffer when the test says so. The engine has no worker, so nothing races.
struct HostOutput {
    struct Written {
        unsigned identifier;
        test::Samples samples;
    };

    std::deque<Written> queue;
    test::Samples heard;
    std::vector<std::pair<int, int>> formats;
    int allocated = 0;
    bool opens = true;
    bool writes = true;
} output;

class Narration : public testing::Test {
protected:
    void SetUp() override {
        output = {};
        ust_reader_playbackdevice_setBuffers(16, 16384);
        ust_reader_playbackdevice_setOnAllocateBuffer([](void**) { return ++output.allocated > 0; });
        ust_reader_playbackdevice_setOnFreeBuffer([](void*) { return --output.allocated >= 0; });
        ust_reader_playbackdevice_setOnOpen([](const ust_PCMInfo* format) {
            output.formats.emplace_back(format->sampleRate, format->channels);
            return output.opens;
        });
        ust_reader_playbackdevice_setOnWrite([](void**, const void* data, unsigned length, unsigned identifier) {
            const auto* samples = static_cast<const std::int16_t*>(data);
            output.queue.push_back({identifier, {samples, samples + length / 2}});
            return output.writes && length <= 16384;
        });
        ust_reader_playbackdevice_setOnStop([](void*, void*) { output.queue.clear(); });
    }

    void TearDown() override {
        engine.reset();
        EXPECT_EQ(output.allocated, 0);
    }

    void open() {
        engine = std::make_shared<BufferedAudioEngine>(book.finish());
        engine->playbackStateCallback = [this](bool playing) { states.push_back(playing); };
        engine->soundMissingCallback = [this] { ++toldOfMissingSound; };
        engine->setPlaybackInterface(getSharedPlaybackDevice());
        engine->moveToStart();
    }

    void playBuffers(int count) {
        for (ust_reader_playbackdevice_stopped(); count > 0 && !output.queue.empty(); --count) {
            const HostOutput::Written buffer = output.queue.front();
            output.queue.pop_front();
            output.heard.insert(output.heard.end(), buffer.samples.begin(), buffer.samples.end());
            ust_reader_playbackdevice_bufferDone(buffer.identifier);
            ust_reader_playbackdevice_stopped();
        }
    }

    /// The pitches heard until the sound ends, in hundreds of hertz.
    std::vector<int> playToEnd() {
        output.heard.clear();
        engine->play();
        playBuffers(100000);
        std::vector<int> pitches;
        for (const test::HeardTone& tone : test::tonesIn(output.heard, 22050))
            pitches.push_back(static_cast<int>(tone.hertz / 100 + 0.5));
        return pitches;
    }

    int clip() const { return book.numberOf(engine->getPosition().item); }

    test::NarratedBook book;
    std::shared_ptr<BufferedAudioEngine> engine;
    std::vector<bool> states;
    int toldOfMissingSound = 0;
};

TEST_F(Narration, PlaysTheClipsInTheBooksOrderAndPassesOverThoseWithoutSound) {
    book.addFile(test::mp3Of({{300, 1}, {400, 1}, {500, 1}}));
    book.addClip(2.1, 3);
    book.addClip(0, 0.9);
    book.addClip(1.1, 1.9).manifestItem = nullptr;
    book.addFile("not sound");
    book.addClip(0, 1);
    book.addClip(3, 4);
    book.addFile(test::mp3Of({{600, 1}}), "audio/wav");
    book.addClip(0, 1);
    book.addTones({{700, 1}});
    open();
    EXPECT_THAT(playToEnd(), ElementsAre(5, 3, 7));
    EXPECT_THAT(states, ElementsAre(true, false));
    EXPECT_FALSE(engine->play()) << "nothing is left";
    EXPECT_FALSE(engine->isPlaying());
}

// Each damage lies in a file of several clips between a tone of 300 Hz and one of 700 Hz, and both tones are heard.
TEST_F(Narration, TellsOnceOfSoundThatIsMissingOrDamagedAndGoesOn) {
    const std::string twoTones = test::mp3Of({{500, 1}, {600, 1}});
    const std::vector<std::pair<const char*, std::function<void(test::NarratedBook&)>>> damages{
        {"a missing file", [](test::NarratedBook& book) { book.addMissingFile(); }},
        {"an empty file", [](test::NarratedBook& book) { book.addFile(""); }},
        {"a web page", [](test::NarratedBook& book) { book.addFile("<!DOCTYPE html><html><p>Not found</p></html>"); }},
        {"a file cut short",
         [&](test::NarratedBook& book) {
             book.addFile(twoTones.substr(0, twoTones.size() / 3));
             book.addClip(0, 0.5);
         }},
        {"a clip past the end of its file",
         [&](test::NarratedBook& book) {
             book.addFile(twoTones);
             book.addClip(0, 0.5);
         }},
    };
    const auto between = [](const auto& damage) {
        test::NarratedBook book;
        book.addTones({{300, 1}});
        damage(book);
        book.addClip(2.5, 3.5);
        book.addClip(4, 5);
        book.addTones({{700, 1}});
        return book;
    };
    for (const auto& [name, damage] : damages) {
        book = between(damage);
        toldOfMissingSound = 0;
        open();
        const std::vector<int> pitches = playToEnd();
        ASSERT_FALSE(pitches.empty()) << name;
        EXPECT_EQ(pitches.front(), 3) << name;
        EXPECT_EQ(pitches.back(), 7) << name;
        EXPECT_EQ(toldOfMissingSound, 1) << name;
        EXPECT_TRUE(engine->document()->soundMissing) << name;
    }

    // Each damage of a book, and every play of it, is told with the first.
    book = between([&](test::NarratedBook& book) {
        for (const auto& [name, damage] : damages) {
            damage(book);
            book.addClip(2.5, 3.5);
        }
    });
    toldOfMissingSound = 0;
    open();
    EXPECT_THAT(playToEnd(), ElementsAre(3, 5, 5, 7));
    engine->moveToStart();
    playToEnd();
    EXPECT_EQ(toldOfMissingSound, 1);
}

// A file whose reads fail, as a server's that stalls, is not missing: the sound ends at its clip, nothing is told, and
// playing again plays on from there once the file comes. At its first byte, and part way through.
TEST_F(Narration, EndsAtAClipWhoseSoundStoppedComingAndPlaysItOnceItComes) {
    const std::string tones = test::mp3Of({{500, 1}, {600, 1}});
    for (const std::int64_t cut : {std::int64_t{0}, std::ssize(tones) / 2}) {
        book = {};
        book.addTones({{300, 1}});
        book.addFileThatStopsComing(tones, cut);
        book.addClip(0, 1);
        book.addClip(1, 2);
        book.addTones({{700, 1}});
        toldOfMissingSound = 0;
        open();
        const std::vector<int> first = playToEnd();
        ASSERT_FALSE(first.empty()) << cut;
        EXPECT_EQ(first.front(), 3) << cut;
        EXPECT_THAT(first, testing::Not(testing::Contains(7))) << cut;
        EXPECT_THAT(clip(), testing::AnyOf(1, 2)) << cut;
        EXPECT_THAT(playToEnd(), testing::AllOf(testing::Contains(6), testing::Contains(7))) << cut;
        EXPECT_EQ(toldOfMissingSound, 0) << cut;
        EXPECT_FALSE(engine->document()->soundMissing) << cut;
    }
}

TEST_F(Narration, SaysNothingOfAWholeBookWhoseClipsEndALittleAfterTheirFiles) {
    book.addTones({{300, 1}, {400, 1}});
    book.addFile(test::mp3Of({{500, 1}}));
    book.addClip(0, 1.3);
    book.addTones({{600, 1}});
    open();
    EXPECT_THAT(playToEnd(), ElementsAre(3, 4, 5, 6));
    EXPECT_EQ(toldOfMissingSound, 0);
    EXPECT_FALSE(engine->document()->soundMissing);
}

// A file of two seconds: its second clip ends far past it, and a start or a seek may land in that part of it.
TEST_F(Narration, PlaysAClipThatEndsPastItsFileToTheFilesEndAndGoesOnUntold) {
    book.addFile(test::mp3Of({{300, 1}, {400, 1}}));
    book.addClip(0, 1);
    book.addClip(1, 120);
    // Too short to be heard, so nothing is missing wherever it lies.
    book.addClip(130, 130.05);
    book.addTones({{500, 1}});
    open();
    EXPECT_THAT(playToEnd(), ElementsAre(3, 4, 5));
    EXPECT_NEAR(output.heard.size() / 22050.0, 3, 0.1);
    for (const auto& [offset, pitches] : {std::pair{0.5, std::vector{4, 5}}, {1.5, {5}}, {118.99, {5}}}) {
        DocumentPosition past = DocumentPosition::at(engine->document(), book.clips[1]);
        past.offset = offset;
        ASSERT_TRUE(engine->setPosition(past));
        EXPECT_EQ(playToEnd(), pitches) << offset;
    }
    EXPECT_EQ(toldOfMissingSound, 0);
    EXPECT_FALSE(engine->document()->soundMissing);
}

// A file of two seconds, whose last clip ends with it, past it or far past it. The book ends where its sound does, and
// a Play there is one at the end of a book, which finds nothing missing.
TEST_F(Narration, EndsTheBookWhereItsSoundEndsWhateverItsLastClipClaims) {
    for (const double end : {2.0, 3.0, 120.0}) {
        book = {};
        book.addFile(test::mp3Of({{300, 1}, {400, 1}}));
        book.addClip(0, 1);
        book.addClip(1, end);
        open();
        EXPECT_THAT(playToEnd(), ElementsAre(3, 4)) << end;
        const double total = engine->document()->totalAudioLength;
        EXPECT_NEAR(engine->getAbsoluteTime(), total, 0.1) << end;
        EXPECT_FALSE(engine->play()) << end;
        EXPECT_TRUE(output.queue.empty()) << end;
        EXPECT_NEAR(engine->getAbsoluteTime(), total, 0.1) << end;
        EXPECT_EQ(toldOfMissingSound, 0) << end;
        EXPECT_FALSE(engine->document()->soundMissing) << end;
    }
}

// Before a tone of 300 Hz and after it, clips without sound in each way, far more than a buffer's search passes over.
TEST_F(Narration, StartsAtTheFirstClipWithSoundHoweverManyBeforeItHaveNoneAndTellsOnce) {
    const std::string twoSeconds = test::mp3Of({{500, 2}});
    const std::vector<std::pair<const char*, std::function<void(test::NarratedBook&)>>> silences{
        {"missing files",
         [](test::NarratedBook& book) {
             for (int file = 0; file < 100; ++file) {
                 book.addMissingFile();
                 book.addClip(0, 1);
                 book.addClip(1, 2);
             }
         }},
        {"an empty file",
         [](test::NarratedBook& book) {
             book.addFile("");
             for (int clip = 0; clip < 50; ++clip)
                 book.addClip(clip, clip + 1);
         }},
        {"a file that is not sound",
         [](test::NarratedBook& book) {
             book.addFile(std::string(100000, 'x'));
             for (int clip = 0; clip < 50; ++clip)
                 book.addClip(clip, clip + 1);
         }},
        {"clips that begin after their file's end",
         [&](test::NarratedBook& book) {
             book.addFile(twoSeconds);
             for (int clip = 0; clip < 50; ++clip)
                 book.addClip(clip + 2.5, clip + 3.5);
         }},
    };
    for (const auto& [name, silence] : silences) {
        book = {};
        silence(book);
        book.addTones({{300, 1}});
        silence(book);
        book.addTones({{700, 1}});
        silence(book);
        toldOfMissingSound = 0;
        states.clear();
        open();
        EXPECT_THAT(playToEnd(), ElementsAre(3, 7)) << name;
        EXPECT_THAT(states, ElementsAre(true, false)) << name;
        EXPECT_EQ(toldOfMissingSound, 1) << name;
        EXPECT_EQ(book.loads(), book.fileCount()) << name << ": each file is asked for once";

        // A jump into the silence before the second tone.
        ASSERT_TRUE(engine->setPosition(DocumentPosition::at(engine->document(), book.clips[book.clips.size() / 2])));
        EXPECT_THAT(playToEnd(), ElementsAre(7)) << name;
        EXPECT_EQ(toldOfMissingSound, 1) << name;
    }
}

// Narration could only go on from a clip without sound to the one that the reader stepped back from.
TEST_F(Narration, AStepBackPassesOverTheClipsFoundWithoutSound) {
    book.addTones({{300, 1}});
    book.addMissingFile();
    book.addClip(0, 1);
    book.addFile("");
    book.addClip(0, 1);
    book.addTones({{700, 2}});
    open();
    EXPECT_THAT(playToEnd(), ElementsAre(3, 7));
    ASSERT_TRUE(engine->setPosition(DocumentPosition::at(engine->document(), book.clips[3])));
    engine->play();
    playBuffers(2);
    ASSERT_TRUE(engine->stepPrev());
    EXPECT_EQ(clip(), 0);
    EXPECT_THAT(playToEnd(), ElementsAre(3, 7));
}

TEST_F(Narration, ABookWithoutAnyClipThatSoundsPlaysNothingAndTellsOnce) {
    book.addMissingFile();
    book.addClip(0, 1);
    book.addFile("");
    book.addClip(0, 1);
    book.addFile(test::mp3Of({{300, 1}}));
    book.addClip(1.5, 2.5);
    open();
    EXPECT_FALSE(engine->play());
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_THAT(states, ElementsAre(true, false));
    EXPECT_TRUE(output.queue.empty());
    EXPECT_EQ(toldOfMissingSound, 1);
}

TEST_F(Narration, LosesNoSampleBetweenClipsThatContinueEachOther) {
    book.addTones(std::vector<test::Tone>(50, {440, 0.13}));
    open();
    EXPECT_THAT(playToEnd(), ElementsAre(4));
    EXPECT_NEAR(output.heard.size() / 22050.0, 6.5, 0.1);
}

TEST_F(Narration, PositionFollowsTheSoundByTheAdvance) {
    constexpr double bufferSeconds = 16384 / 44100.0;
    book.addTones({{300, 20}});
    open();
    engine->play();
    int played = 0;
    for (const auto& [advance, buffersAhead] : {std::pair{0.0, 0}, {0.5, 1}, {-0.1, -1}}) {
        engine->setTimeSyncAdvance(advance);
        playBuffers(1);
        ++played;
        EXPECT_NEAR(engine->getPosition().offset, (played + buffersAhead) * bufferSeconds, 0.001) << advance;
        EXPECT_NEAR(engine->getAbsoluteTime(), played * bufferSeconds, 0.001);
    }
    playBuffers(7);
    EXPECT_TRUE(engine->stop());
    EXPECT_NEAR(engine->getPosition().offset, 10 * bufferSeconds - 1.5, 0.001);
    EXPECT_FALSE(engine->stop());
}

TEST_F(Narration, StepsAndSeeksByTime) {
    book.addTones({{300, 4}, {400, 4}});
    book.addTones({{500, 4}});
    open();
    for (const auto& [time, clipThere, offset, clipBefore] :
         {std::tuple{5.6, 1, 1.6, 1}, {5.5, 1, 1.5, 0}, {9.0, 2, 1.0, 1}, {99.0, 2, 0.0, 1}}) {
        ASSERT_TRUE(engine->navigateByAbsoluteTime(time));
        EXPECT_EQ(clip(), clipThere) << time;
        EXPECT_NEAR(engine->getPosition().offset, offset, 1e-9);
        ASSERT_TRUE(engine->stepPrev());
        EXPECT_EQ(clip(), clipBefore) << time;
        EXPECT_EQ(engine->getPosition().offset, 0);
    }
    EXPECT_FALSE(engine->navigateByAbsoluteTime(std::nan("")));
    // On the last clip no time is left, and at the very start none before it: such a step goes nowhere, and says so.
    ASSERT_TRUE(engine->navigateByAbsoluteTime(99));
    EXPECT_FALSE(engine->navigateByTime(15));
    EXPECT_EQ(clip(), 2);
    ASSERT_TRUE(engine->navigateByAbsoluteTime(0.5));
    EXPECT_TRUE(engine->navigateByTime(-15));
    EXPECT_EQ(clip(), 0);
    EXPECT_FALSE(engine->navigateByTime(-15));
    ASSERT_TRUE(engine->setPosition(DocumentPosition::at(engine->document(), book.groupOf(1).firstChild())));
    ASSERT_TRUE(engine->navigateByTime(2));
    EXPECT_THAT(playToEnd(), ElementsAre(4, 5));
    EXPECT_NEAR(output.heard.size() / 22050.0, 6, 0.2);
}

TEST_F(Narration, OpensTheDeviceAgainForAnotherFormatWithoutStopping) {
    book.addTones({{300, 1}}, {48000, 2, 128});
    book.addTones({{300, 1}}, {24000, 1, 32});
    book.addTones({{300, 1}}, {8000, 1, 16});
    open();
    playToEnd();
    EXPECT_THAT(output.formats, ElementsAre(std::pair(48000, 2), std::pair(24000, 1), std::pair(8000, 1)));
    EXPECT_THAT(states, ElementsAre(true, false));

    for (const double speed : {0.75, 1.5}) {
        output.formats.clear();
        engine->moveToStart();
        engine->setAudioSpeed(speed);
        playToEnd();
        EXPECT_THAT(output.formats, ElementsAre(std::pair(44100, 1), std::pair(22050, 1), std::pair(8000, 1)));
    }
}

TEST_F(Narration, SkipsWhatTheReaderChoseAndWaitsWhereTheBookAsks) {
    book.addTones({{300, 1}, {400, 1}, {500, 1}, {600, 1}, {700, 1}});
    book.groupOf(1).classFlags = Par::Note;
    book.groupOf(2).endsOnUserResume = true;
    book.groupOf(4).classFlags = Par::Note;
    open();
    engine->setSkipItem(Event::Class::Note, true);
    EXPECT_THAT(playToEnd(), ElementsAre(3, 5));
    EXPECT_EQ(clip(), 3);
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_THAT(playToEnd(), ElementsAre(6));
    EXPECT_EQ(clip(), 3);
    EXPECT_FALSE(engine->isPlaying());
}

TEST_F(Narration, AFailingDeviceEndsThePlaying) {
    book.addTones({{300, 20}});
    open();
    output.opens = false;
    EXPECT_FALSE(engine->play());
    output.opens = true;
    EXPECT_TRUE(engine->play());
    output.writes = false;
    playBuffers(1);
    ust_reader_playbackdevice_setOnAllocateBuffer(nullptr);
    EXPECT_FALSE(engine->play());
    EXPECT_THAT(states, ElementsAre(true, false, true, false, true, false));
    EXPECT_TRUE(output.queue.empty());
}

TEST_F(Narration, FindsTheWordsOfANarratedFormula) {
    ust_reader_math_setRulesDir((test::buildFolder() / "share/lumenquill/math").c_str());
    book.addTones({{300, 1}});
    Text& formula = *book.groupOf(0).find<Text>();
    formula.attributes = {{"class", "mathAlt"}, {"original", "<math><msup><mi>x</mi><mn>2</mn></msup></math>"}};
    open();
    playToEnd();
    EXPECT_EQ(engine->document()->spokenFormulas.wording(formula), " x squared");
}

TEST(HostPlaybackDevice, TakesOnlySaneBufferSettings) {
    const auto& device = getSharedPlaybackDevice();
    ust_reader_playbackdevice_setBuffers(1024, 255);
    ust_reader_playbackdevice_setBuffers(1025, 254);
    ust_reader_playbackdevice_setBuffers(1, 67108865);
    EXPECT_EQ(device->getBufferCount(), 1024u);
    EXPECT_EQ(device->getBufferSize(), 255u);
}

} // namespace
} // namespace ust
