#include "app/support/desktop_entries.h"
#include "app/support/running_app.h"
#include "support/book_builder.h"
#include "support/pdf_builder.h"
#include "support/screen.h"
#include "support/sink_recorder.h"
#include "support/synthesiser_log.h"

#include <glibmm/miscutils.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <span>
#include <thread>

namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::RunningApp;
using test::slowed;

class Reading : public testing::Test {
protected:
    /// The default highlights of the spoken word and of the sentence or narrated clip.
    static constexpr char wordColour[] = "246,166,47";
    static constexpr char clipColour[] = "255,255,0";

    std::filesystem::path threeChapters() const {
        const test::Epub epub{.chapters = {"<h1>Chapter 1</h1><p>The ship sailed.</p>",
                                           "<h1>Chapter 2</h1><p>A storm came. It was long.</p>",
                                           "<h1>Chapter 3</h1><p>They reached land.</p>"}};
        return folder.write("voyage.epub", epub.files().zipped());
    }

    static bool reaches(const RunningApp& app, const std::string& heading) {
        return eventually([&] { return app.nowPlaying() == heading; });
    }

    static bool inWindow(const RunningApp& app, const std::string& title) {
        return eventually([&] { return app.activeWindow().find(title) != std::string::npos; });
    }

    /// Searches the book for the text, which it holds once, and goes there.
    static void goToTheOnlyPlaceFound(RunningApp& app, const std::string& text) {
        app.press("ctrl+f");
        ASSERT_TRUE(inWindow(app, "Search"));
        app.type(text);
        app.press("Return");
        ASSERT_TRUE(app.comesToShow("Places found: 1"));
        app.press("Return");
        ASSERT_TRUE(inWindow(app, "Lumenquill"));
    }

    /// The book is on the shelf by now, so the program asks whether to open that copy.
    static void confirmReopening(RunningApp& app) {
        ASSERT_TRUE(app.comesToShow("already"));
        app.press("Return");
    }

    static bool stops(const RunningApp& app) {
        return eventually([&] { return app.player("status") == "Paused"; });
    }

    /// Each phrase that is to be lit in turn, and the pitch of the tone heard while it is.
    using Heard = std::vector<std::pair<const char*, double>>;
    /// Plays the book to its end, which is under the heading. Each of its phrases lasts `phrase()`.
    void playsAndLights(const std::filesystem::path& book, const Heard& heard, const char* lastHeading) const;

    /// How long a phrase of the books whose lighting is watched lasts: long enough for a look at the screen, which
    /// takes longer than a second under a sanitizer.
    static double phrase() { return static_cast<double>(test::slowed(std::chrono::seconds(1)).count()) / 1000; }

    const test::TempFolder folder;
};

TEST_F(Reading, SpeaksABookThroughItsPagesToTheEnd) {
    RunningApp app(threeChapters());
    ASSERT_TRUE(app.comesToShow("The ship sailed."));
    const test::SinkRecorder sink;
    app.player("play");
    EXPECT_TRUE(reaches(app, "Chapter 3"));
    EXPECT_TRUE(app.comesToShow("They reached land."));
    EXPECT_TRUE(stops(app));
    EXPECT_GT(std::ranges::max(sink.samples()), 1000);
    EXPECT_TRUE(app.quit());
}

TEST_F(Reading, SpeaksEachPassageInAVoiceOfItsLanguage) {
    const test::Epub epub{.chapters = {"<h1>Greetings</h1><p>Peace is <q lang='ar'>سلام عليكم</q> in Arabic.</p>"}};
    RunningApp app(folder.write("greetings.epub", epub.files().zipped()));
    ASSERT_TRUE(app.comesToShow("in Arabic."));
    const test::SynthesiserLog log;
    app.player("play");
    EXPECT_TRUE(stops(app));
    // The book is in English, which the reader's voice speaks, and the quotation in Arabic.
    const auto said = log.textsAndVoices();
    EXPECT_THAT(said, testing::Contains(testing::Pair(testing::HasSubstr("سلام عليكم"), "ar")));
    EXPECT_THAT(said, testing::Contains(testing::Pair(testing::HasSubstr("in Arabic."), "en-gb")));
    for (const auto& [text, voice] : said)
        EXPECT_EQ(voice, text.find("سلام") == std::string::npos ? "en-gb" : "ar") << text;
    EXPECT_TRUE(app.quit());
}

TEST_F(Reading, SpeaksAHeadingThatIsADrawingByItsTitle) {
    const test::Epub epub{.chapters = {"<p>Before.</p><h2><svg xmlns='http://www.w3.org/2000/svg' width='40' "
                                       "height='40'><title>A drawn river</title><rect width='40' height='40'/></svg>"
                                       "</h2><p>After.</p>"}};
    RunningApp app(folder.write("drawn.epub", epub.files().zipped()));
    ASSERT_TRUE(app.comesToShow("After."));
    const test::SynthesiserLog log;
    app.player("play");
    EXPECT_TRUE(stops(app));
    std::string said;
    for (const std::string& text : log.texts())
        said += text;
    EXPECT_THAT(said, testing::ContainsRegex("Before\\..*A drawn river.*After\\.")) << said;
    EXPECT_TRUE(app.quit());
}

TEST_F(Reading, ShowsThePicturesThatAMarkupFileShowsFromItsFolderAndNoneFromOutsideIt) {
    const std::filesystem::path outside = folder.write("outside.png", test::filledPng(120, 80, 0xC0, 0x00, 0x00));
    const auto outsiders = [&](const char* around) {
        return std::string("<") + around + "><img src='../outside.png' alt='Climbing out'/><img src='" +
               outside.string() + "' alt='From the root'/><img src='file://" + outside.string() +
               "' alt='As a file address'/></" + around + ">";
    };
    const auto html = [&](const std::string& picture) {
        return "<!DOCTYPE html><html><head><title>The Bay</title></head><body><h1>The bay</h1><p>Before the "
               "shore.</p><p><img src=\"" +
               picture + "\" alt=\"The shore at dawn\"/></p>" + outsiders("p") +
               "<p>After the shore.</p></body></html>";
    };
    const auto dtbook = [&](const std::string& picture) {
        return "<?xml version='1.0' encoding='UTF-8'?><dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/' "
               "version='2005-3'><head><meta name='dc:Title' content='The Bay'/></head><book><bodymatter><level1>"
               "<h1>The bay</h1><p>Before the shore.</p><imggroup><img src=\"" +
               picture + "\" alt=\"The shore at dawn\"/></imggroup>" + outsiders("imggroup") +
               "<p>After the shore.</p></level1></bodymatter></book></dtbook>";
    };
    // Names with a space, and in Latin-1 in a folder of such a name, as an older disk has them.
    const std::tuple<const char*, const char*, std::function<std::string(const std::string&)>> books[] = {
        {"the bay/the bay.html", "shore.png", html},
        {"caf\xe9 bay/caf\xe9.html", "p\xe9/caf\xe9 shore.png", html},
        {"caf\xe9 dt/the \xe9"
         "dition.xml",
         "p\xe9/portrait 1.png", dtbook}};
    for (const auto& [book, picture, markup] : books) {
        const std::filesystem::path file = folder / book;
        folder.write(file.parent_path() / picture, test::filledPng(160, 100, 0x00, 0xA0, 0x00));
        folder.write(file, markup(Glib::uri_escape_string(picture, "/")));
        RunningApp app(file);
        ASSERT_TRUE(app.comesToShow("After the shore.")) << book;
        // The picture is drawn whole, as large as it is at least, which only a picture that was found and read can
        // be; nothing of the one outside the folder is.
        EXPECT_TRUE(eventually([] { return RunningApp::pixelsOnScreen("0,160,0") >= 160 * 100; })) << book;
        EXPECT_EQ(RunningApp::pixelsOnScreen("192,0,0"), 0) << book;
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(Reading, LightsEachWordAsItIsHeardThroughAPageBreakToTheEnd) {
    const test::Epub epub{.chapters = {"<h1>Morning</h1><p>Travellers gathered quietly.</p>",
                                       "<h1>Evening</h1><p>Lanterns glowed everywhere.</p>"}};
    RunningApp app(folder.write("day.epub", epub.files().zipped()));
    ASSERT_TRUE(app.comesToShow("Travellers gathered quietly."));
    const test::SinkRecorder sink;
    app.player("play");
    ASSERT_TRUE(eventually([&] { return app.player("status") == "Playing"; }));

    struct Lit {
        std::string word;
        double second;
    };
    std::vector<Lit> lit;
    EXPECT_TRUE(eventually([&] {
        const std::string word = app.textOnBackground(wordColour);
        if (!word.empty() && (lit.empty() || lit.back().word != word))
            lit.push_back({word, sink.secondsAt(test::SinkRecorder::Clock::now())});
        return app.player("status") == "Paused";
    }));
    std::vector<std::string> words;
    std::ranges::transform(lit, std::back_inserter(words), &Lit::word);
    EXPECT_THAT(words, testing::ElementsAre("Morning", "Travellers", "gathered", "quietly.", "Evening", "Lanterns",
                                            "glowed", "everywhere."));

    // Each word is heard while it is lit.
    const test::Samples heard = sink.samples();
    const auto at = [&](double second) {
        return std::clamp<std::ptrdiff_t>(std::lround(second * test::SinkRecorder::sampleRate), 0, std::ssize(heard));
    };
    for (std::size_t index = 0; index + 1 < lit.size(); ++index) {
        const auto loud = [](std::int16_t sample) { return std::abs(sample) > 1000; };
        EXPECT_TRUE(std::any_of(heard.begin() + at(lit[index].second), heard.begin() + at(lit[index + 1].second), loud))
            << lit[index].word;
    }
}

TEST_F(Reading, TenQuickStepsWhileSpeakingSkipNothingAndRepeatNothing) {
    std::string longText;
    for (int sentence = 0; sentence < 200; ++sentence)
        longText += "This chapter goes on for a long time. ";
    test::Epub epub;
    for (int chapter = 1; chapter <= 13; ++chapter)
        epub.chapters.push_back("<h1>Chapter " + std::to_string(chapter) + "</h1><p>" + longText + "</p>");
    RunningApp app(folder.write("long.epub", epub.files().zipped()));
    ASSERT_TRUE(reaches(app, "Chapter 1"));
    app.player("play");
    ASSERT_TRUE(eventually([&] { return app.player("status") == "Playing"; }));
    test::outputOf({"xdotool", "key", "--repeat", "10", "--delay", "20", "ctrl+Down"});
    ASSERT_TRUE(reaches(app, "Chapter 11"));
    const test::SinkRecorder sink;
    EXPECT_TRUE(
        eventually([&] { return std::ranges::any_of(sink.samples(), [](int sample) { return sample > 1000; }); }));
    EXPECT_EQ(app.nowPlaying(), "Chapter 11");
}

TEST_F(Reading, PlaysNarrationInOrderAndLightsEachClipAsItIsHeard) {
    const double each = phrase();
    const test::TalkingBook book{
        .chapters = {{{{"First", each}, {"Low tone", each}}, test::mp3Of({{400, 2 * each}})},
                     {{{"Second", each}, {"High tone", each}}, test::mp3Of({{800, 2 * each}})}}};
    const Heard heard = {{"First", 400}, {"Low tone", 400}, {"Second", 800}, {"High tone", 800}};
    // The chapters of the EPUB use the same ids, and share a page.
    for (const auto& [name, files] : {std::pair{"tones.zip", book.daisy202()}, {"tones.epub", book.epub3()}})
        ASSERT_NO_FATAL_FAILURE(playsAndLights(folder.write(name, files.zipped()), heard, "Second")) << name;
}

TEST_F(Reading, LightsANoteWhereItIsReferredToAndInItsPlace) {
    const double each = phrase();
    const test::TalkingBook book{
        .chapters = {{{{"Story", each}, {"Told", each}}, test::mp3Of({{400, 2 * each}})},
                     {{{"Notes", each}, {"A note heard", each, false, true}, {"The end", each}},
                      test::mp3Of({{800, 3 * each}})}}};
    playsAndLights(
        folder.write("note.zip", book.daisy202().zipped()),
        {{"Story", 400}, {"Told", 400}, {"A note heard", 800}, {"Notes", 800}, {"A note heard", 800}, {"The end", 800}},
        "Notes");
}

void Reading::playsAndLights(const std::filesystem::path& book, const Heard& heard, const char* lastHeading) const {
    RunningApp app(book);
    ASSERT_TRUE(app.comesToShow(heard.front().first));
    const test::SinkRecorder sink;
    app.player("play");
    const auto now = [&] { return sink.secondsAt(test::SinkRecorder::Clock::now()); };
    // A phrase was lit after the look before the one that saw it began, and before that one ended.
    struct Lit {
        std::string phrase;
        double after;
        double before;
    };
    std::vector<Lit> lit;
    double lastLook = now();
    // One phrase is lit at a time. A look asks first for the one that was lit, then for the next that should be, so
    // that it is short, and only then for the others.
    const auto lookedUp = [&](const std::string& words) {
        std::vector<std::string> order;
        if (!lit.empty())
            order.push_back(lit.back().phrase);
        if (lit.size() < heard.size())
            order.push_back(heard[lit.size()].first);
        for (const auto& [phrase, hertz] : heard)
            order.push_back(phrase);
        // A phrase within a paragraph colours only its words.
        const auto shown = std::ranges::find_if(
            order, [&](const std::string& phrase) { return words == phrase || app.standsOn(phrase, clipColour); });
        return shown == order.end() ? std::string() : *shown;
    };
    EXPECT_TRUE(eventually([&] {
        const double look = now();
        const std::string phrase = lookedUp(app.textOnBackground(clipColour));
        if (!phrase.empty() && (lit.empty() || lit.back().phrase != phrase))
            lit.push_back({phrase, lastLook, now()});
        lastLook = look;
        return app.player("status") == "Paused";
    }));
    std::vector<std::string> phrases;
    std::ranges::transform(lit, std::back_inserter(phrases), &Lit::phrase);
    std::vector<std::string> expected;
    std::ranges::transform(heard, std::back_inserter(expected), [](const auto& phrase) { return phrase.first; });
    ASSERT_EQ(phrases, expected);
    EXPECT_EQ(app.nowPlaying(), lastHeading);
    EXPECT_FALSE(app.shows("sound is missing"));

    // While a clip is lit, its chapter's tone is heard. Each phrase sounds for its length from when it is lit, so its
    // tone surely sounds from the end of the look that saw it to that length after the look before; a look slower than
    // that cannot tell, but most are quicker.
    const test::Samples samples = sink.samples();
    const auto at = [&](double second) {
        return std::clamp<std::ptrdiff_t>(std::lround(second * test::SinkRecorder::sampleRate), 0, std::ssize(samples));
    };
    std::size_t told = 0;
    for (std::size_t index = 0; index < lit.size(); ++index) {
        const double begin = lit[index].before + 0.05;
        const double end = std::min(lit[index].after + phrase() - 0.05, begin + 0.3);
        if (end - begin < 0.1)
            continue;
        ++told;
        const std::span<const std::int16_t> during(samples.begin() + at(begin), samples.begin() + at(end));
        EXPECT_NEAR(test::pitchOf(during, test::SinkRecorder::sampleRate), heard[index].second, 20)
            << lit[index].phrase;
    }
    EXPECT_GE(2 * told, lit.size());
}

TEST_F(Reading, NarrationThatCannotPlaySaysSoAndKeepsThePlace) {
    const test::TalkingBook book{
        .chapters = {{{{"First", 1}, {"Low tone", 1}}, ""}, {{{"Second", 1}, {"High tone", 1}}, ""}}};
    RunningApp app(folder.write("silent.zip", book.daisy202().zipped()));
    ASSERT_TRUE(app.comesToShow("Low tone"));
    ASSERT_TRUE(eventually([&] { return app.standsOn("First", clipColour); }));
    // By the keyboard and by the desktop's media controls.
    for (const auto& play :
         std::initializer_list<std::function<void()>>{[&] { app.press("ctrl+space"); }, [&] { app.player("play"); }}) {
        play();
        ASSERT_TRUE(app.comesToShow("The narration cannot be played"));
        EXPECT_TRUE(app.shows("The sound files of this book are missing, empty or damaged."));
        EXPECT_FALSE(eventually([&] { return app.showsNow("sound is missing"); }, 2s)) << "told twice";
        app.press("Return");
        ASSERT_TRUE(eventually([&] { return !app.shows("The narration cannot be played"); }));
        EXPECT_EQ(app.player("status"), "Paused");
        EXPECT_EQ(app.nowPlaying(), "First");
        EXPECT_TRUE(app.standsOn("First", clipColour));
    }
}

// In the desktop's largest text the page is drawn smaller than its letters would have it, to keep its width of its
// own, and its clip or its sentence is lit as it is in the usual size: around its words, and nowhere else.
TEST_F(Reading, LightsTheClipAndTheSentenceInTheLargestText) {
    const test::TalkingBook narrated{.chapters = {{{{"First", 1}, {"Rye.", 1}, {"Oats.", 1}}, ""}}};
    const test::Epub written{.chapters = {"<p>Barley.</p><p>Rye.</p><p>Oats.</p>"}};
    for (const std::filesystem::path& book : {folder.write("narrated.zip", narrated.daisy202().zipped()),
                                              folder.write("written.epub", written.files().zipped())}) {
        setenv("GDK_DPI_SCALE", "10", 1);
        RunningApp app(book);
        unsetenv("GDK_DPI_SCALE");
        ASSERT_TRUE(app.comesToShow("Oats.")) << book;
        // A sentence is lit while it is read aloud word by word too.
        const auto lit = [&](const std::string& text) {
            return app.standsOn(text, clipColour) || app.standsOn(text, wordColour);
        };
        app.press("alt+Right");
        EXPECT_TRUE(eventually([&] { return lit("Rye."); })) << book;
        EXPECT_FALSE(lit("Oats.")) << book;
    }
}

// In a book without narration the phrase key takes the next whole sentence, though a stressed word cuts it into three
// of the book's texts and its paragraph begins with another: the step lights the sentence's first word.
TEST_F(Reading, APhraseStepInABookWithoutNarrationTakesWholeSentences) {
    const test::Epub written{
        .chapters = {"<p>First words here. Then <em>stressed</em> words there.</p><p>The end.</p>"}};
    RunningApp app(folder.write("written.epub", written.files().zipped()));
    ASSERT_TRUE(app.comesToShow("The end."));
    for (const auto& [key, word] :
         {std::pair{"alt+Right", "Then"}, {"alt+Right", "The"}, {"alt+Left", "Then"}, {"alt+Left", "First"}}) {
        app.press(key);
        EXPECT_TRUE(eventually([&] { return app.textOnBackground(wordColour) == word; }))
            << key << " " << word << ", not " << app.textOnBackground(wordColour);
    }
}

TEST_F(Reading, NarrationPassesOverSoundThatIsMissingOrCutShortAndSaysSoOnceForTheBook) {
    const std::string cut = test::mp3Of({{600, 2}});
    const test::TalkingBook book{.chapters = {{{{"First", 1}}, test::mp3Of({{400, 1}})},
                                              {{{"Second", 1}}, ""},
                                              {{{"Third", 1}, {"Cut off", 1}}, cut.substr(0, cut.size() * 2 / 5)},
                                              {{{"Last", 1}}, test::mp3Of({{800, 1}})}}};
    RunningApp app(folder.write("gaps.zip", book.daisy202().zipped()));
    ASSERT_TRUE(app.comesToShow("Cut off"));
    const std::string told = "Part of this book's sound is missing or damaged. Narration skips it and goes on.";
    for (const bool first : {true, false}) {
        const test::SinkRecorder sink;
        app.player("play");
        EXPECT_EQ(eventually([&] { return app.showsNow(told); }, 5s), first);
        EXPECT_TRUE(stops(app));
        EXPECT_EQ(app.nowPlaying(), "Last");
        std::vector<int> heard;
        for (const test::HeardTone& tone : sink.tones())
            heard.push_back(static_cast<int>(std::lround(tone.hertz / 100)));
        EXPECT_THAT(heard, testing::ElementsAre(4, 6, 8));
        ASSERT_TRUE(eventually([&] { return !app.showsNow(told); }));
        app.press("alt+Up");
        ASSERT_TRUE(eventually([&] { return app.nowPlaying() == "First"; }));
    }
}

// The last file lasts 2.5 seconds: its last clip, from the first second on, claims to end past it, or has no end.
TEST_F(Reading, PlayAtTheEndOfABookWhoseLastClipEndsWithItsFileSaysNothingMissing) {
    for (const bool clipEnds : {true, false}) {
        // Books of one title are one book, which opens where the last left off.
        const test::TalkingBook book{
            .title = clipEnds ? "Past its file" : "Without an end",
            .chapters = {{{{"First", 1}}, test::mp3Of({{400, 1}})},
                         {{{"Last", 1}, {"Closing", 3, false, false, clipEnds}}, test::mp3Of({{800, 1}, {600, 1.5}})}}};
        for (const auto& [name, files] : {std::pair{"end.zip", book.daisy202()}, {"end.epub", book.epub3()}}) {
            const std::string label = name + std::string(clipEnds ? " past its file" : " without an end");
            RunningApp app(folder.write(std::to_string(clipEnds) + name, files.zipped()));
            ASSERT_TRUE(app.comesToShow("Closing")) << label;
            for (const bool first : {true, false}) {
                const test::SinkRecorder sink;
                app.player("play");
                EXPECT_TRUE(stops(app)) << label;
                std::vector<int> heard;
                for (const test::HeardTone& tone : sink.tones())
                    heard.push_back(static_cast<int>(std::lround(tone.hertz / 100)));
                const std::vector<int> expected = first ? std::vector{4, 8, 6} : std::vector<int>{};
                EXPECT_EQ(heard, expected) << label;
                EXPECT_FALSE(eventually([&] { return app.showsNow("The narration cannot be played"); }, 2s)) << label;
                EXPECT_FALSE(app.shows("sound is missing")) << label;
                EXPECT_EQ(app.nowPlaying(), "Last") << label;
            }
            EXPECT_TRUE(app.quit()) << label;
        }
    }
}

// The first file holds more phrases than narration once passed over before it gave up.
TEST_F(Reading, NarrationWhoseFirstFileIsEmptyStartsAtTheNextAndSaysSoOnce) {
    std::vector<test::TalkingBook::Phrase> silent;
    for (int phrase = 1; phrase <= 8; ++phrase)
        silent.push_back({"Silent " + std::to_string(phrase), 1});
    const test::TalkingBook book{.chapters = {{silent, ""},
                                              {{{"Second", 1}}, test::mp3Of({{400, 1}})},
                                              {{{"Last", 1}}, test::mp3Of({{800, 1}})}}};
    RunningApp app(folder.write("first.zip", book.daisy202().zipped()));
    ASSERT_TRUE(app.comesToShow("Last"));
    const test::SinkRecorder sink;
    app.player("play");
    EXPECT_TRUE(eventually([&] {
        return app.showsNow("Part of this book's sound is missing or damaged. Narration skips it and goes on.");
    }));
    EXPECT_TRUE(stops(app));
    EXPECT_FALSE(app.shows("The narration cannot be played"));
    EXPECT_EQ(app.nowPlaying(), "Last");
    std::vector<int> heard;
    for (const test::HeardTone& tone : sink.tones())
        heard.push_back(static_cast<int>(std::lround(tone.hertz / 100)));
    EXPECT_THAT(heard, testing::ElementsAre(4, 8));
}

TEST_F(Reading, AHeldSeekKeyMovesAMinuteEachSecondUntilItIsReleased) {
    const test::TalkingBook book{.chapters = {{{{"Long", 1}, {"Quiet", 239}}, test::mp3Of({{0, 240}})}}};
    RunningApp app(folder.write("long.zip", book.daisy202().zipped()));
    ASSERT_TRUE(app.comesToShow("Quiet"));
    const auto seconds = [&] { return std::stod(app.player("position")); };
    const auto hold = [&](const std::string& key, std::chrono::milliseconds held) {
        test::outputOf({"xdotool", "keydown", key});
        std::this_thread::sleep_for(held);
        test::outputOf({"xdotool", "keyup", key});
    };
    // One step at once, then one each second.
    hold("XF86AudioForward", 2500ms);
    const double forward = seconds();
    EXPECT_GE(forward, 119);
    EXPECT_LE(forward, 181);
    std::this_thread::sleep_for(slowed(1500ms));
    EXPECT_DOUBLE_EQ(seconds(), forward);
    hold("XF86AudioRewind", 1500ms);
    const double back = seconds();
    EXPECT_LE(back, forward - 59);
    EXPECT_GE(back, forward - 121);
}

TEST_F(Reading, ResumesAtTheSentenceAfterAnExitAndAfterAKill) {
    const test::Epub epub{.chapters = {"<h1>Harbour</h1><p>The ship sailed.</p>",
                                       "<h1>Open sea</h1><p>Gulls circled overhead. Sailors hauled ropes. "
                                       "Waves crashed loudly. Night fell.</p>"}};
    const std::filesystem::path book = folder.write("voyage.epub", epub.files().zipped());
    const std::filesystem::path store =
        std::filesystem::path(getenv("HOME")) / ".local/share/lumenquill/dataSync_.json";
    const auto pauseAt = [](RunningApp& app, const std::string& word) {
        app.player("play");
        ASSERT_TRUE(eventually([&] { return app.textOnBackground(wordColour) == word; }));
        app.player("pause");
        ASSERT_TRUE(stops(app));
    };
    // Whether a word of the sentence is lit: the one paused on, or one that the pause let be heard after it. A
    // sentence that ends within a paragraph is lit without its full stop.
    const auto litIn = [](const RunningApp& app, std::initializer_list<std::string_view> sentence) {
        return eventually([&] { return std::ranges::count(sentence, app.textOnBackground(wordColour)) == 1; }, 20s);
    };
    {
        RunningApp app(book);
        ASSERT_TRUE(app.comesToShow("The ship sailed."));
        pauseAt(app, "hauled");
        ASSERT_TRUE(app.quit());
    }
    {
        RunningApp app(book);
        confirmReopening(app);
        ASSERT_TRUE(reaches(app, "Chapter 2"));
        EXPECT_TRUE(litIn(app, {"Sailors", "hauled", "ropes"}));
        pauseAt(app, "crashed");
        // The timed save that follows the pause; then the program is killed.
        const auto paused = last_write_time(store);
        ASSERT_TRUE(eventually([&] { return last_write_time(store) != paused; }, 15s));
    }
    RunningApp app(book);
    confirmReopening(app);
    ASSERT_TRUE(reaches(app, "Chapter 2"));
    EXPECT_TRUE(litIn(app, {"Waves", "crashed", "loudly"})) << app.textOnBackground(wordColour);
}

TEST_F(Reading, AKillSoonAfterAMoveOrAPauseReopensThere) {
    const std::filesystem::path book = threeChapters();
    {
        RunningApp app(book);
        ASSERT_TRUE(reaches(app, "Chapter 1"));
        for (const char* heading : {"Chapter 2", "Chapter 3"}) {
            app.press("ctrl+Down");
            ASSERT_TRUE(reaches(app, heading));
        }
        std::this_thread::sleep_for(2s);
    }
    {
        RunningApp app(book);
        confirmReopening(app);
        ASSERT_TRUE(reaches(app, "Chapter 3"));
        app.player("play");
        ASSERT_TRUE(eventually([&] { return app.textOnBackground(wordColour) == "reached"; }));
        app.player("pause");
        ASSERT_TRUE(stops(app));
    }
    RunningApp app(book);
    confirmReopening(app);
    ASSERT_TRUE(reaches(app, "Chapter 3"));
    const std::initializer_list<std::string_view> sentence{"They", "reached", "land."};
    EXPECT_TRUE(eventually([&] { return std::ranges::count(sentence, app.textOnBackground(wordColour)) == 1; }, 20s))
        << app.textOnBackground(wordColour);
}

TEST_F(Reading, KeepsABookmarksNoteUntilItIsRemovedAndThenForGood) {
    const std::filesystem::path book = threeChapters();
    const auto open = [](RunningApp& app, const std::string& key, const std::string& title) {
        app.press(key);
        return inWindow(app, title);
    };
    const auto addBookmark = [&](RunningApp& app, const std::string& note) {
        // The note editor opens only on a bookmark, so the reader hears it added first. Until the toolkit next idles,
        // the shortcuts of a book that has just opened are unknown to the window: Ctrl+B goes round the page and may
        // be handled after the Ctrl+Alt+B that follows it. The announcement of the bookmark before is gone first.
        constexpr char added[] = "Bookmark added";
        ASSERT_TRUE(eventually([&] { return !app.showsNow(added); }));
        app.press("ctrl+b");
        ASSERT_TRUE(eventually([&] { return app.showsNow(added); }));
        ASSERT_TRUE(open(app, "ctrl+alt+b", "Bookmark"));
        app.type(note);
        ASSERT_TRUE(open(app, "Escape", "Lumenquill"));
    };
    {
        RunningApp app(book);
        ASSERT_TRUE(reaches(app, "Chapter 1"));
        addBookmark(app, "harbour");
        app.press("alt+Down");
        ASSERT_TRUE(reaches(app, "Chapter 3"));
        addBookmark(app, "island");
        ASSERT_TRUE(app.quit());
    }
    {
        RunningApp app(book);
        confirmReopening(app);
        ASSERT_TRUE(reaches(app, "Chapter 3"));
        ASSERT_TRUE(open(app, "alt+b", "Book Navigation"));
        ASSERT_TRUE(app.comesToShow("island"));
        EXPECT_TRUE(app.shows("harbour"));
        ASSERT_TRUE(open(app, "Return", "Lumenquill"));
        ASSERT_TRUE(reaches(app, "Chapter 1"));
        app.press("ctrl+shift+b");
        ASSERT_TRUE(open(app, "alt+b", "Book Navigation"));
        ASSERT_TRUE(app.comesToShow("island"));
        EXPECT_FALSE(app.shows("harbour"));
        ASSERT_TRUE(app.quit());
    }
    RunningApp app(book);
    confirmReopening(app);
    ASSERT_TRUE(reaches(app, "Chapter 1"));
    ASSERT_TRUE(open(app, "alt+b", "Book Navigation"));
    ASSERT_TRUE(app.comesToShow("island"));
    EXPECT_FALSE(app.shows("harbour"));
}

TEST_F(Reading, ABookmarkOnANarratedPhraseIsLabelledWithTheWholeSentence) {
    // The paragraph begins with an inline element, at which the reading model cuts its text.
    const std::string sentence = "Some ships sailed far out of the harbour at dawn.";
    const test::TalkingBook book{
        .chapters = {{{{"Voyage", 1}, {"<b>Some</b> ships <em>sailed</em> far out of the harbour at dawn.", 1}},
                      test::mp3Of({{400, 2}})}}};
    RunningApp app(folder.write("voyage.epub", book.epub3().zipped()));
    ASSERT_TRUE(reaches(app, "Voyage"));
    ASSERT_TRUE(eventually([&] { return app.standsOn("Voyage", clipColour); }));
    app.press("alt+Right");
    ASSERT_TRUE(eventually([&] { return app.standsOn(sentence, clipColour); }));
    app.press("ctrl+b");
    ASSERT_TRUE(eventually([&] { return app.showsNow("Bookmark added"); }));
    app.press("alt+b");
    ASSERT_TRUE(inWindow(app, "Book Navigation"));
    EXPECT_TRUE(app.comesToShow(sentence));
}

TEST_F(Reading, TheSelectionStripNotesTheReadingPositionPronouncesTheSelectionAndLooksUp) {
    const std::filesystem::path book = threeChapters();
    const auto showStrip = [](RunningApp& app) {
        app.press("ctrl+e");
        // The first action takes the focus, so that a screen reader says where the reader is.
        return eventually([&] { return app.selected() == "Bookmark"; });
    };
    {
        RunningApp app(book);
        ASSERT_TRUE(reaches(app, "Chapter 1"));
        // A note, on a bookmark that the action adds.
        ASSERT_TRUE(showStrip(app));
        app.press("Return");
        ASSERT_TRUE(inWindow(app, "Bookmark"));
        app.type("harbour");
        app.press("Escape");
        ASSERT_TRUE(inWindow(app, "Lumenquill"));
        // A second note action on the same place edits the same bookmark.
        ASSERT_TRUE(showStrip(app));
        app.press("Return");
        ASSERT_TRUE(app.comesToShow("harbour"));
        app.press("Escape");
        ASSERT_TRUE(inWindow(app, "Lumenquill"));
        ASSERT_TRUE(app.quit());
    }
    RunningApp app(book);
    confirmReopening(app);
    ASSERT_TRUE(reaches(app, "Chapter 1"));
    app.press("alt+b");
    ASSERT_TRUE(app.comesToShow("harbour"));
    app.press("Escape");
    ASSERT_TRUE(inWindow(app, "Lumenquill"));
    // The edit action only closes the strip.
    ASSERT_TRUE(showStrip(app));
    app.press("Tab");
    ASSERT_TRUE(eventually([&] { return app.selected() == "Edit"; }));
    app.press("Return");
    EXPECT_TRUE(eventually([&] { return !app.shows("Look Up a Word"); }));
    EXPECT_NE(app.activeWindow().find("Lumenquill"), std::string::npos);
    // The third adds a pronunciation for the selected text, to a lexicon that it first asks for; with nothing
    // selected, it has no word to add.
    const std::string selection = "Chapter 1\n\nThe ship sailed.";
    EXPECT_FALSE(app.shows(selection));
    const auto addPronunciation = [&] {
        ASSERT_TRUE(showStrip(app));
        app.press("Tab");
        app.press("Tab");
        ASSERT_TRUE(eventually([&] { return app.selected() == "Add Pronunciation"; }));
        app.press("Return");
    };
    addPronunciation();
    EXPECT_FALSE(eventually([&] { return app.shows("Lexicon name"); }, 3s));
    app.press("ctrl+a");
    addPronunciation();
    ASSERT_TRUE(app.comesToShow("Lexicon name"));
    app.type("Names");
    app.press("Return");
    ASSERT_TRUE(inWindow(app, "Names"));
    EXPECT_TRUE(app.comesToShow(selection));
    app.press("Escape");
    ASSERT_TRUE(inWindow(app, "Lumenquill"));
    // The last action opens the word lookup.
    ASSERT_TRUE(showStrip(app));
    for (int action = 1; action < 4; ++action)
        app.press("Tab");
    ASSERT_TRUE(eventually([&] { return app.selected() == "Look Up a Word"; }));
    app.press("Return");
    EXPECT_TRUE(inWindow(app, "Look Up a Word"));
}

TEST_F(Reading, TheRotorStepsByTheUnitItIsTurnedToAndChangesTheSpeechRate) {
    const std::filesystem::path book = threeChapters();
    {
        RunningApp app(book);
        ASSERT_TRUE(reaches(app, "Chapter 1"));
        // The first turn names the unit that the rotor stands on. Turned back from that, its first unit, the rotor
        // stands on the speed; its next item is slower.
        app.press("shift+F3");
        ASSERT_TRUE(app.comesToShow("15 seconds"));
        app.press("shift+F3");
        ASSERT_TRUE(app.comesToShow("Speed"));
        app.press("F4");
        ASSERT_TRUE(app.comesToShow("Slower: 40 %"));
        app.press("ctrl+plus");
        ASSERT_TRUE(app.comesToShow("Faster: 50 %"));
        app.press("ctrl+plus");
        ASSERT_TRUE(app.comesToShow("Faster: 60 %"));
        for (int turn = 0; turn < 10 && !app.shows("Heading level 1"); ++turn) {
            app.press("F3");
            eventually([&] { return app.shows("Heading level 1"); }, 300ms);
        }
        ASSERT_TRUE(app.shows("Heading level 1"));
        app.press("F4");
        ASSERT_TRUE(reaches(app, "Chapter 2"));
        app.press("F4");
        ASSERT_TRUE(reaches(app, "Chapter 3"));
        app.press("shift+F4");
        ASSERT_TRUE(reaches(app, "Chapter 2"));
        ASSERT_TRUE(app.quit());
    }
    // The rate is the reader's, in every book.
    RunningApp app(book);
    confirmReopening(app);
    ASSERT_TRUE(reaches(app, "Chapter 2"));
    app.press("F8");
    EXPECT_TRUE(app.comesToShow("60%"));
}

TEST_F(Reading, TheChosenNavigationModeStepsThroughEveryBook) {
    const std::filesystem::path book = threeChapters();
    {
        RunningApp app(book);
        ASSERT_TRUE(reaches(app, "Chapter 1"));
        // The chooser opens on the mode that a reader who never chose one has.
        app.press("ctrl+u");
        ASSERT_TRUE(eventually([&] { return app.selected() == "15 seconds selected"; }));
        for (int row = 0; row < 10 && app.selected() != "Heading level 1"; ++row) {
            const std::string before = app.selected();
            app.press("Down");
            ASSERT_TRUE(eventually([&] { return app.selected() != before; }));
        }
        ASSERT_EQ(app.selected(), "Heading level 1");
        app.press("Return");
        ASSERT_TRUE(app.comesToShow("Next, Heading level 1"));
        app.press("alt+Page_Down");
        ASSERT_TRUE(reaches(app, "Chapter 2"));
        ASSERT_TRUE(app.quit());
    }
    RunningApp app(book);
    confirmReopening(app);
    ASSERT_TRUE(reaches(app, "Chapter 2"));
    app.press("alt+Page_Down");
    EXPECT_TRUE(reaches(app, "Chapter 3"));
    app.press("alt+Page_Up");
    EXPECT_TRUE(reaches(app, "Chapter 2"));
}

TEST_F(Reading, GoesToARomanPageSearchesSaysWhereItIsAndSetsASleepTimer) {
    const test::Epub epub{
        .chapters = {"<h1>Preface</h1><p id='i'>Wandering minstrels.</p><p id='ii'>Distant mountains.</p>"
                     "<p id='iii'>Quiet rivers.</p><p id='iv'>Golden meadows.</p>",
                     "<h1>Story</h1><p id='one'>Brave explorers.</p><p id='two'>Hidden valleys.</p>"},
        .pages = "<li><a href='ch1.xhtml#i'>i</a></li><li><a href='ch1.xhtml#ii'>ii</a></li>"
                 "<li><a href='ch1.xhtml#iii'>iii</a></li><li><a href='ch1.xhtml#iv'>iv</a></li>"
                 "<li><a href='ch2.xhtml#one'>1</a></li><li><a href='ch2.xhtml#two'>2</a></li>"};
    RunningApp app(folder.write("roman.epub", epub.files().zipped()));
    ASSERT_TRUE(app.comesToShow("Wandering minstrels."));
    const auto lit = [&](const std::string& word) {
        return eventually([&] { return app.textOnBackground(wordColour) == word; });
    };

    app.press("ctrl+g");
    ASSERT_TRUE(inWindow(app, "Book Navigation"));
    app.type("iv");
    app.press("Return");
    ASSERT_TRUE(inWindow(app, "Lumenquill"));
    EXPECT_TRUE(lit("Golden"));

    app.press("ctrl+i");
    ASSERT_TRUE(app.comesToShow("Position:"));
    EXPECT_TRUE(app.shows("Page:\niv, page 4 of 6"));
    EXPECT_TRUE(app.shows("Heading:\nChapter 1, level 1"));
    app.press("Return");
    ASSERT_TRUE(inWindow(app, "Lumenquill"));

    goToTheOnlyPlaceFound(app, "valleys");
    EXPECT_TRUE(reaches(app, "Chapter 2"));
    // The word searched for is marked, though the reader is taken to the start of its sentence.
    const auto found = [&](const std::string& word, const std::string& row) {
        app.press("ctrl+f");
        EXPECT_TRUE(inWindow(app, "Search"));
        app.press("ctrl+a");
        app.type(word);
        app.press("Return");
        EXPECT_TRUE(app.comesToShow(row));
        app.press("Return");
        EXPECT_TRUE(inWindow(app, "Lumenquill"));
        return eventually([&] { return app.textOnBackground(wordColour).starts_with(word); });
    };
    // The word searched for is marked, though the reader is taken to the start of its sentence: on a page that
    // opens, and on the page that is shown.
    EXPECT_TRUE(eventually([&] { return app.textOnBackground(wordColour).starts_with("valleys"); }))
        << app.textOnBackground(wordColour);
    EXPECT_TRUE(found("explorers", "Brave explorers.")) << app.textOnBackground(wordColour);

    app.press("alt+h");
    ASSERT_TRUE(inWindow(app, "Book Navigation"));
    app.press("Up");
    app.press("Return");
    EXPECT_TRUE(reaches(app, "Chapter 1"));

    // The last of the four timers; then the entry that stops it comes first, with the time left.
    const auto sleepMenu = [&](std::initializer_list<std::string_view> first) {
        app.press("ctrl+t");
        return eventually([&] { return std::ranges::count(first, app.selected()) == 1; });
    };
    ASSERT_TRUE(sleepMenu({"15 minutes"}));
    for (const char* key : {"Down", "Down", "Down"})
        app.press(key);
    ASSERT_TRUE(eventually([&] { return app.selected() == "60 minutes"; }));
    app.press("Return");
    ASSERT_TRUE(sleepMenu({"Turn off (60 minutes left)", "Turn off (59 minutes left)"})) << app.selected();
    app.press("Return");
    EXPECT_TRUE(sleepMenu({"15 minutes"}));
    app.press("Escape");
}

TEST_F(Reading, AHitAfterAnInlineElementIsReadFromItsSentencesStartWithTheWordFoundMarked) {
    // The words after the acronym are a text of their own, within the sentence that the text before began.
    const std::string dtbook = test::dtbookOf(
        "Found", "<h1>Chapter</h1><p><sent id='s1'>Opening words.</sent></p><p><sent id='s2'>Say <acronym "
                 "title='The library'>TPB</acronym> and more words.</sent></p>");
    RunningApp app(folder.write("found.xml", dtbook));
    ASSERT_TRUE(app.comesToShow("and more words."));
    goToTheOnlyPlaceFound(app, "more");
    EXPECT_TRUE(eventually([&] { return app.textOnBackground(wordColour).starts_with("more"); }))
        << app.textOnBackground(wordColour);
    const test::SynthesiserLog log;
    app.player("play");
    EXPECT_TRUE(eventually([&] { return !log.texts().empty(); }));
    app.player("pause");
    const std::vector<std::string> said = log.texts();
    ASSERT_FALSE(said.empty());
    EXPECT_THAT(said.front(), testing::StartsWith("Say TPB")) << said.front();
    EXPECT_TRUE(app.quit());
}

TEST_F(Reading, AsksForAPdfsPasswordAndExplainsAPdfWithoutText) {
    const test::Pdf locked{.pages = {{}}, .securityHandler = "Standard", .password = "sesame"};
    RunningApp app(folder.write("locked.pdf", locked.bytes()));
    ASSERT_TRUE(app.comesToShow("This PDF file is locked. Enter its password."));
    app.type("open");
    app.press("Return");
    ASSERT_TRUE(app.comesToShow("That password is wrong. Enter the password of this PDF file again."));
    EXPECT_FALSE(app.shows("This PDF file is locked."));
    app.type("sesame");
    app.press("Return");
    // Its one page is empty, as if it were a picture.
    EXPECT_TRUE(app.comesToShow("This PDF file has no text"));
    EXPECT_TRUE(app.shows("cannot be read aloud"));
}

TEST_F(Reading, ALockedPdfWhosePasswordIsNotGivenIsNotKeptAndAsksAgain) {
    const test::Pdf locked{.pages = {{}}, .securityHandler = "Standard", .password = "sesame"};
    const std::string file = folder.write("locked.pdf", locked.bytes());
    for (int time = 0; time < 2; ++time) {
        RunningApp app(file);
        ASSERT_TRUE(app.comesToShow("This PDF file is locked. Enter its password.")) << time;
        EXPECT_FALSE(app.shows("already in My Books")) << time;
        app.press("Escape");
        ASSERT_TRUE(eventually([&] { return app.activeWindow().starts_with("My Books"); })) << time;
        EXPECT_FALSE(app.shows("locked")) << time;
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(Reading, TheProgramQuitsWithTheFileChooserOpenByKeyAndBySignal) {
    for (const bool byKey : {true, false}) {
        RunningApp app;
        ASSERT_TRUE(app.comesToShow("Add a Book")) << byKey;
        app.press("ctrl+o");
        ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Open a Book"; })) << byKey;
        if (byKey) {
            app.press("ctrl+q");
            EXPECT_TRUE(app.endsWell());
        } else {
            EXPECT_TRUE(app.quit());
        }
    }
}

TEST_F(Reading, APdfWithoutTextIsNeverHandedBackToThisProgram) {
    const test::DesktopEntries applications;
    // As the package lays it out: this program is the reader's choice for PDF files.
    applications.add("org.lumenquill.Lumenquill", "Lumenquill Itself", "application/pdf",
                     test::buildFolder() / "bin/lumenquill");
    applications.makeDefault("org.lumenquill.Lumenquill", "application/pdf");
    const test::Pdf picture{.pages = {{}}};
    RunningApp app(folder.write("picture.pdf", picture.bytes()));
    const auto handOver = [&] {
        ASSERT_TRUE(app.comesToShow("This PDF file has no text"));
        app.press("Return");
    };
    handOver();
    ASSERT_TRUE(app.comesToShow("No application opens this book"));
    EXPECT_FALSE(app.shows("Lumenquill Itself"));
    app.press("Return");
}

TEST_F(Reading, ADamagedDocumentOpensAsFarAsItCanBeReadAndSaysThatItIsIncomplete) {
    std::string body;
    for (const char* text : {"The first words.", "Some words a < b between.", "The last words."})
        body += std::string("<w:p><w:r><w:t>") + text + "</w:t></w:r></w:p>";
    const std::string document = "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
                                 "<w:body>" +
                                 body + "</w:body></w:document>";
    const auto docx = [](const std::string& document) {
        return test::BookFiles{{"[Content_Types].xml",
                                "<Types><Override PartName='/word/document.xml' ContentType='application/vnd."
                                "openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"},
                               {"word/document.xml", document}}
            .zipped();
    };
    {
        // Read past its fault, it is whole.
        RunningApp app(folder.write("faulty.docx", docx(document)));
        ASSERT_TRUE(app.comesToShow("The last words."));
        EXPECT_FALSE(eventually([&] { return app.shows("damaged"); }, 1s));
        EXPECT_TRUE(app.quit());
    }
    RunningApp app(folder.write("cut.docx", docx(document.substr(0, document.find("last")))));
    ASSERT_TRUE(app.comesToShow("This book is damaged"));
    EXPECT_TRUE(app.shows("Some of it could not be read, so it is incomplete. What could be read is open."));
    app.press("Return");
    ASSERT_TRUE(eventually([&] { return !app.shows("This book is damaged"); }));
    EXPECT_TRUE(app.comesToShow("The first words."));
    EXPECT_TRUE(app.shows("Some words a"));
    EXPECT_FALSE(app.shows("last words"));
}

TEST_F(Reading, ABookThatFitsInMemoryOnlyUntilItIsDividedIntoPagesIsRefusedAndLeftOffTheShelf) {
    // It loads in some four fifths of this budget, and its pages would take more than is left.
    setenv("LQ_MEMORY_BUDGET_MIB", "352", 1);
    std::string chapter;
    while (chapter.size() < 6 << 20)
        chapter += "<p><span>Heavy</span> <b>words</b></p>";
    const test::Epub epub{.title = "Heavy Pages", .chapters = {chapter}};
    RunningApp app(folder.write("heavy.epub", epub.files().zipped()));
    unsetenv("LQ_MEMORY_BUDGET_MIB");
    ASSERT_TRUE(app.comesToShow("The book is too large to open"));
    EXPECT_TRUE(app.shows("Error code: 17"));
    EXPECT_FALSE(app.shows("Heavy words"));
    // The notice's words are there a moment before its button takes the keys, so a key pressed at once may be lost, as
    // a reader who has heard the notice would not press it: the key is pressed again while the notice stays.
    const auto atMyBooks = [&] {
        return eventually([&] { return app.activeWindow().find("My Books") != std::string::npos; }, 5s);
    };
    bool closed = false;
    for (int press = 0; press < 3 && !closed; ++press) {
        app.press("Return");
        closed = atMyBooks();
    }
    ASSERT_TRUE(closed) << app.activeWindow();
    EXPECT_FALSE(app.shows("Heavy Pages"));
    EXPECT_TRUE(app.quit());
}

TEST_F(Reading, AHostileBookRunsNoScript) {
    const std::string attack = "document.body.textContent = 'taken' + ' over'";
    const test::Epub epub{.chapters = {"<h1>Bait</h1><script>" + attack + "</script><p onclick=\"" + attack +
                                       "\">Plain words.</p><img src=\"missing.png\" alt=\"&quot;&gt;&lt;script&gt;" +
                                       attack + "&lt;/script&gt;\" onerror=\"" + attack +
                                       "\"/><svg xmlns=\"http://www.w3.org/2000/svg\" onload=\"" + attack + "\"/>"}};
    RunningApp app(folder.write("hostile.epub", epub.files().zipped()));
    ASSERT_TRUE(app.comesToShow("Plain words."));
    EXPECT_FALSE(eventually([&] { return app.shows("taken over"); }, 1s));
}

// The bars below the page are laid in one row while the window is too low for two beside the page, and in two again
// once it is high enough, as the reader makes it lower and higher.
TEST_F(Reading, TheControlBarTakesOneRowInALowWindowAndTwoOnceItIsHighAgain) {
    RunningApp app(threeChapters());
    ASSERT_TRUE(app.comesToShow("The ship sailed."));
    const auto oneRow = [&](bool wanted) {
        return eventually(
            [&] {
                const std::optional<RunningApp::Area> play = app.placeOfButton("Play");
                const std::optional<RunningApp::Area> left = app.placeOfLetters("0.0%");
                return play && left && (left->y < play->y + play->height && left->y + left->height > play->y) == wanted;
            },
            10s);
    };
    EXPECT_TRUE(oneRow(false));
    const auto resize = [](int width, int height) {
        test::outputOf({"xdotool", "getactivewindow", "windowsize", std::to_string(width), std::to_string(height)});
    };
    resize(900, 240);
    EXPECT_TRUE(oneRow(true));
    resize(900, 700);
    EXPECT_TRUE(oneRow(false));
}

/// A screen, and whether the control bar below the page lays its slider and its buttons in one row there.
using ScreenAndRows = std::tuple<test::ScreenWithText, bool>;

class PageOnScreen : public testing::TestWithParam<ScreenAndRows> {
protected:
    const test::TempFolder folder;
};

// At twice the scale on a screen of 800 by 600 px, the bars above and below the page took two thirds of the window,
// and in the desktop's largest text the view drew the page ten times larger, which left it 39 by 8 px of its own: the
// page showed nothing but its margin. Where the page would have less than half the screen's height, the bars are drawn
// closer, the control bar in one row; and the page is drawn no larger than leaves it the least width that pages are
// laid out for. On a screen high enough the bars keep their two rows, and in large text the page is still larger.
TEST_P(PageOnScreen, HasMoreRoomThanTheBarsAndShowsItsHeadingWhole) {
    const auto [screen, oneRow] = GetParam();
    const auto [width, height, scale, textScale] = screen;
    if (!test::onScreen(width, height, scale))
        return;
    std::string chapter = "<h1>Fields</h1>";
    for (int paragraph = 0; paragraph < 12; ++paragraph)
        chapter += "<p>The farmer sows wheat and barley in the spring.</p>";
    const test::Epub epub{.chapters = {chapter}};
    setenv("GDK_DPI_SCALE", std::to_string(textScale).c_str(), 1);
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    unsetenv("GDK_DPI_SCALE");
    ASSERT_TRUE(app.comesToShow("Fields"));
    std::string wrong;
    // Once the bars and the page have taken the window's size.
    const bool fits = eventually(
        [&] {
            const std::optional<RunningApp::Area> page = app.placeOfPage();
            const std::optional<RunningApp::Area> heading = app.placeOfLetters("Fields");
            const std::optional<RunningApp::Area> search = app.placeOfButton("Search");
            const std::optional<RunningApp::Area> play = app.placeOfButton("Play");
            const std::optional<RunningApp::Area> left = app.placeOfLetters("0.0%");
            if (!page || !heading || !search || !play || !left)
                return (wrong = "the page, its heading, Search, Play or the share left is not shown").empty();
            const auto at = [](const RunningApp::Area& area) {
                return std::to_string(area.x) + ',' + std::to_string(area.y) + ' ' + std::to_string(area.width) + 'x' +
                       std::to_string(area.height);
            };
            const int bars = (page->y - search->y) + (play->y + play->height - (page->y + page->height));
            const bool besidePlay = left->y < play->y + play->height && left->y + left->height > play->y;
            if (page->height <= bars)
                wrong = "the page at " + at(*page) + " beside bars " + std::to_string(bars) + " px high";
            else if (!page->contains(*heading))
                wrong = "the heading at " + at(*heading) + " in the page at " + at(*page);
            else if (besidePlay != oneRow)
                wrong = "the share left at " + at(*left) + ", Play at " + at(*play);
            else if (textScale > 1 && heading->height * 8 < height / scale)
                wrong = "the heading's letters at " + at(*heading) + " in the largest text";
            else
                wrong.clear();
            return wrong.empty();
        },
        10s);
    EXPECT_TRUE(fits) << wrong;
}

INSTANTIATE_TEST_SUITE_P(Screens, PageOnScreen,
                         testing::Values(ScreenAndRows{{800, 600, 2, 10}, true}, ScreenAndRows{{800, 600, 2, 1}, true},
                                         ScreenAndRows{{1024, 768, 2, 1}, false},
                                         ScreenAndRows{{1024, 768, 1, 10}, false}),
                         [](const auto& param) { return test::nameOf(std::get<0>(param.param)); });

} // namespace
