#include "engine/support/reader_fixture.h"
#include "foundation/text.h"
#include "support/sink_recorder.h"

#include <ust/load.h>
#include <ust/meta.h>
#include <ust/playback.h>
#include <ust/position.h>

#include <condition_variable>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

/// A book of each kind with three files of sound: a tone of 300, 500 and 700 Hz of half a second each, unless the test
/// gives other bytes, or leaves a file out. Each file holds one phrase, but for the first, whose phrases the test
/// chooses.
struct FirstFile {
    int phrases = 1;
    /// Those before it last half a second each.
    double lastPhraseSeconds = 0.5;
    /// Without, its clip has no end.
    bool lastPhraseEnds = true;
};

using Files = std::vector<std::optional<std::string>>;

struct Kind {
    const char* name;
    const char* file;
    test::BookFiles (*make)(const Files& files, const FirstFile& first);
};

const Files whole{test::mp3Of({{300, 0.5}}), test::mp3Of({{500, 0.5}}), test::mp3Of({{700, 0.5}})};

test::BookFiles daisy(const Files& files, const FirstFile& first, bool isDaisy3) {
    std::vector<test::TalkingBook::Phrase> phrases;
    for (int phrase = 1; phrase <= first.phrases; ++phrase)
        phrases.push_back({.text = "First " + std::to_string(phrase),
                           .seconds = phrase < first.phrases ? 0.5 : first.lastPhraseSeconds,
                           .clipEnds = phrase < first.phrases || first.lastPhraseEnds});
    const test::TalkingBook book{.chapters = {{phrases, files[0].value_or("")},
                                              {{{"Second", 0.5}}, files[1].value_or("")},
                                              {{{"Third", 0.5}}, files[2].value_or("")}}};
    return isDaisy3 ? book.daisy3() : book.daisy202();
}

test::BookFiles epub3(const Files& sounds, const FirstFile& first) {
    test::Epub epub{.chapters = {"", "<p id='p1'>Second</p>", "<p id='p1'>Third</p>"}};
    for (int phrase = 1; phrase <= first.phrases; ++phrase)
        epub.chapters[0] += "<p id='p" + std::to_string(phrase) + "'>First " + std::to_string(phrase) + "</p>";
    for (const char* number : {"1", "2", "3"}) {
        epub.manifest += std::string("<item id='o") + number + "' href='o" + number +
                         ".smil' media-type='application/smil+xml'/><item id='a" + number + "' href='" + number +
                         ".mp3' media-type='audio/mpeg'/>";
    }
    test::BookFiles files = epub.files();
    for (const int number : {1, 2, 3}) {
        const std::string chapter = "ch" + std::to_string(number);
        const std::string overlay = "o" + std::to_string(number);
        std::string pars;
        for (int phrase = 1; phrase <= (number == 1 ? first.phrases : 1); ++phrase) {
            const double begin = (phrase - 1) * 0.5;
            const double end = number == 1 && phrase == first.phrases ? begin + first.lastPhraseSeconds : begin + 0.5;
            const bool ends = number != 1 || phrase < first.phrases || first.lastPhraseEnds;
            pars += "<par><text src='" + chapter + ".xhtml#p" + std::to_string(phrase) + "'/><audio src='" +
                    std::to_string(number) + ".mp3' clipBegin='" + std::to_string(begin) + "s'" +
                    (ends ? " clipEnd='" + std::to_string(end) + "s'" : "") + "/></par>";
        }
        files["OEBPS/content.opf"] = ust::replaceAll(files["OEBPS/content.opf"], "id='" + chapter + "'",
                                                     "id='" + chapter + "' media-overlay='" + overlay + "'");
        files["OEBPS/" + overlay + ".smil"] =
            "<smil xmlns='http://www.w3.org/ns/SMIL' version='3.0'><body>" + pars + "</body></smil>";
        if (sounds[number - 1])
            files["OEBPS/" + std::to_string(number) + ".mp3"] = *sounds[number - 1];
    }
    return files;
}

/// Its clips are as long as its files.
test::BookFiles playlist(const Files& sounds, const FirstFile&) {
    test::BookFiles files{{"book.m3u", "1.mp3\n2.mp3\n3.mp3\n"}};
    for (std::size_t index = 0; index < sounds.size(); ++index)
        if (sounds[index])
            files[std::to_string(index + 1) + ".mp3"] = *sounds[index];
    return files;
}

const Kind kinds[] = {
    {"DAISY 2.02", "ncc.html", [](const Files& files, const FirstFile& first) { return daisy(files, first, false); }},
    {"DAISY 3", "book.opf", [](const Files& files, const FirstFile& first) { return daisy(files, first, true); }},
    {"EPUB 3", "book.epub", epub3},
    {"playlist", "book.m3u", playlist},
};

std::mutex mutex;
std::condition_variable changed;
int stops = 0;
int toldOfMissingSound = 0;

class MissingSound : public test::ReaderFixture {
protected:
    MissingSound() {
        toldOfMissingSound = 0;
        ust_reader_playback_setOnChanged([](bool playing) {
            const std::lock_guard lock(mutex);
            stops += playing ? 0 : 1;
            changed.notify_all();
        });
        ust_reader_playback_setOnSoundMissing([] {
            const std::lock_guard lock(mutex);
            ++toldOfMissingSound;
        });
    }

    struct Played {
        int told;
        /// In hundreds of hertz.
        std::vector<int> heard;
    };

    /// Loads the book, plays it to its end, and gives how often the host heard of missing sound and what was heard.
    Played play(const Kind& kind, const Files& sounds, const FirstFile& first = {}) {
        const test::BookFiles files = kind.make(sounds, first);
        const std::filesystem::path place = folder / std::to_string(++books);
        if (std::string_view(kind.file).ends_with(".epub"))
            test::writeFile(place / kind.file, files.zipped());
        else
            files.writeTo(place);
        EXPECT_TRUE(ust_reader_load((place / kind.file).c_str(), nullptr)) << kind.name;
        std::unique_lock lock(mutex);
        toldOfMissingSound = 0;
        const int stopsBefore = stops;
        lock.unlock();
        const test::SinkRecorder sink;
        EXPECT_TRUE(ust_reader_playback_play()) << kind.name;
        lock.lock();
        EXPECT_TRUE(changed.wait_for(lock, 30s, [&] { return stops > stopsBefore; })) << kind.name;
        Played played{toldOfMissingSound, {}};
        lock.unlock();
        // What is still on its way to the sink.
        std::this_thread::sleep_for(300ms);
        for (const test::HeardTone& tone : sink.tones())
            played.heard.push_back(static_cast<int>(std::lround(tone.hertz / 100)));
        return played;
    }

    int books = 0;
};

TEST_F(MissingSound, EveryKindOfNarratedBookTellsOnceOfAFileMissingOrNotSoundAndNothingOfAWholeBook) {
    for (const Kind& kind : kinds) {
        EXPECT_EQ(play(kind, whole).told, 0) << kind.name;
        EXPECT_FALSE(ust_reader_playback_isSoundMissing()) << kind.name;
        for (const std::optional<std::string>& second :
             {std::optional<std::string>(), std::optional<std::string>("")}) {
            const Played played = play(kind, {whole[0], second, whole[2]});
            EXPECT_EQ(played.told, 1) << kind.name;
            EXPECT_THAT(played.heard, ElementsAre(3, 7)) << kind.name;
            EXPECT_TRUE(ust_reader_playback_isSoundMissing()) << kind.name;
        }
    }
}

// More phrases in the first file than a buffer's search passes over.
TEST_F(MissingSound, NarrationStartsAtTheFirstFileWithSoundAndTellsOnce) {
    for (const Kind& kind : kinds) {
        for (const auto& [sounds, heard] :
             {std::pair{Files{"", whole[1], whole[2]}, std::vector{5, 7}}, {Files{std::nullopt, "", whole[2]}, {7}}}) {
            const Played played = play(kind, sounds, {.phrases = 8});
            EXPECT_EQ(played.told, 1) << kind.name;
            EXPECT_EQ(played.heard, heard) << kind.name;
        }
    }
    // Nothing at all to hear. A playlist without a file of sound is no book.
    for (const Kind& kind : std::span(kinds).first(3)) {
        const Played none = play(kind, {"", "", ""});
        EXPECT_TRUE(none.heard.empty()) << kind.name;
        EXPECT_FALSE(ust_reader_playback_isPlaying()) << kind.name;
    }
}

// The first file lasts half a second, and its clip two minutes.
TEST_F(MissingSound, AClipThatEndsPastItsFilePlaysToItsEndUntold) {
    for (const Kind& kind : kinds) {
        const Played played = play(kind, whole, {.lastPhraseSeconds = 120});
        EXPECT_EQ(played.told, 0) << kind.name;
        EXPECT_THAT(played.heard, ElementsAre(3, 5, 7)) << kind.name;
        EXPECT_FALSE(ust_reader_playback_isSoundMissing()) << kind.name;
    }
}

// The first file holds three tones of half a second, and its second clip begins at the second tone and has no end.
TEST_F(MissingSound, AClipWithoutAnEndPlaysToTheEndOfItsFileWhichTheBooksTimeCounts) {
    const Files sounds{test::mp3Of({{300, 0.5}, {400, 0.5}, {600, 0.5}}), whole[1], whole[2]};
    for (const Kind& kind : std::span(kinds).first(3)) {
        const Played played = play(kind, sounds, {.phrases = 2, .lastPhraseEnds = false});
        EXPECT_EQ(played.told, 0) << kind.name;
        EXPECT_THAT(played.heard, ElementsAre(3, 4, 6, 5, 7)) << kind.name;
        EXPECT_NEAR(ust_reader_meta_getAudioLength(), 2.5, 0.1) << kind.name;
        EXPECT_NEAR(ust_reader_audioposition_get(), 2.5, 0.1) << kind.name;
    }
}

} // namespace
