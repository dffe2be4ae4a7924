#include "engine/support/reader_fixture.h"
#include "foundation/text.h"
#include "support/sound.h"

#include <ust/load.h>
#include <ust/playback.h>

#include <condition_variable>

namespace {

using namespace std::chrono_literals;

/// A book of each kind whose second file of sound holds these bytes, or is left out when there are none. Each file
/// holds one phrase of half a second.
struct Kind {
    const char* name;
    const char* file;
    test::BookFiles (*make)(const std::optional<std::string>& second);
};

const std::string halfSecond = test::mp3Of({{440, 0.5}});

test::BookFiles daisy(const std::optional<std::string>& second, bool isDaisy3) {
    const test::TalkingBook book{.chapters = {{{{"First", 0.5}}, halfSecond},
                                              {{{"Second", 0.5}}, second.value_or("")},
                                              {{{"Third", 0.5}}, halfSecond}}};
    return isDaisy3 ? book.daisy3() : book.daisy202();
}

test::BookFiles epub3(const std::optional<std::string>& second) {
    test::Epub epub{.chapters = {"<p id='a'>First</p>", "<p id='a'>Second</p>", "<p id='a'>Third</p>"}};
    for (const char* number : {"1", "2", "3"}) {
        epub.manifest += std::string("<item id='o") + number + "' href='o" + number +
                         ".smil' media-type='application/smil+xml'/><item id='a" + number + "' href='" + number +
                         ".mp3' media-type='audio/mpeg'/>";
    }
    test::BookFiles files = epub.files();
    for (const char* number : {"1", "2", "3"}) {
        const std::string chapter = std::string("ch") + number;
        files["OEBPS/content.opf"] = ust::replaceAll(files["OEBPS/content.opf"], "id='" + chapter + "'",
                                                     "id='" + chapter + "' media-overlay='o" + number + "'");
        files[std::string("OEBPS/o") + number + ".smil"] =
            "<smil xmlns='http://www.w3.org/ns/SMIL' version='3.0'><body><par><text src='" + chapter +
            ".xhtml#a'/><audio src='" + number + ".mp3' clipBegin='0s' clipEnd='0.5s'/></par></body></smil>";
    }
    files["OEBPS/1.mp3"] = files["OEBPS/3.mp3"] = halfSecond;
    if (second)
        files["OEBPS/2.mp3"] = *second;
    return files;
}

test::BookFiles playlist(const std::optional<std::string>& second) {
    test::BookFiles files{{"book.m3u", "1.mp3\n2.mp3\n3.mp3\n"}, {"1.mp3", halfSecond}, {"3.mp3", halfSecond}};
    if (second)
        files["2.mp3"] = *second;
    return files;
}

const Kind kinds[] = {
    {"DAISY 2.02", "ncc.html", [](const auto& second) { return daisy(second, false); }},
    {"DAISY 3", "book.opf", [](const auto& second) { return daisy(second, true); }},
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

    /// Loads the book, plays it to its end and gives how often the host heard of missing sound.
    int toldWhilePlaying(const Kind& kind, const std::optional<std::string>& second) {
        const test::BookFiles files = kind.make(second);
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
        EXPECT_TRUE(ust_reader_playback_play()) << kind.name;
        lock.lock();
        EXPECT_TRUE(changed.wait_for(lock, 30s, [&] { return stops > stopsBefore; })) << kind.name;
        return toldOfMissingSound;
    }

    int books = 0;
};

TEST_F(MissingSound, EveryKindOfNarratedBookTellsOnceOfAFileMissingOrNotSoundAndNothingOfAWholeBook) {
    for (const Kind& kind : kinds) {
        EXPECT_EQ(toldWhilePlaying(kind, halfSecond), 0) << kind.name;
        EXPECT_FALSE(ust_reader_playback_isSoundMissing()) << kind.name;
        for (const std::optional<std::string>& second :
             {std::optional<std::string>(), std::optional<std::string>("")}) {
            EXPECT_EQ(toldWhilePlaying(kind, second), 1) << kind.name;
            EXPECT_TRUE(ust_reader_playback_isSoundMissing()) << kind.name;
        }
    }
}

} // namespace
