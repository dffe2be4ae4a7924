#include "support/goal.h"

#include "api/open_book.h"
#include "audio/audio_engine.h"
#include "audio/tts_engine.h"
#include "document/text_engine.h"
#include "engine/support/reader_fixture.h"
#include "html/html_renderer.h"
#include "loaders/daisy202.h"
#include "support/sound.h"

#include <ust/load.h>
#include <ust/navigation.h>

namespace {

/// Narrated without its text: the phrases of the first chapter all point at its heading, and those of the second at
/// nothing.
ust::DocumentPtr narratedWithoutText(int phrases) {
    using enum test::TalkingBook::Texts;
    test::TalkingBook::Chapter chapter{{{"Heading"}}, test::mp3Of({{440, 1}})};
    chapter.phrases.resize(phrases, {"Phrase"});
    test::TalkingBook book{.chapters = {chapter, chapter}};
    book.chapters[0].texts = Heading;
    book.chapters[1].texts = None;
    const test::TempFolder folder;
    book.daisy202().writeTo(folder.path());
    return ust::loadDaisy202Document((folder / "ncc.html").string());
}

/// From the start to the end, shown at every step as the reader would see it. The smaller book's items fit in the
/// processor's last cache and the larger's do not, so each walk starts from caches that hold neither.
template <class Kind>
double secondsToWalk(const ust::DocumentPtr& book) {
    const auto engine = std::make_shared<Kind>(book);
    engine->renderer = std::make_shared<ust::HTMLRenderer>();
    return bench::coldSeconds([&] {
        for (bool moved = engine->moveToStart(); moved;)
            moved = engine->stepNext();
    });
}

/// The time of a phrase step at the narration's end, where an appendix of this many paragraphs is not read.
double secondsToStepPastTheNarration(int paragraphs) {
    test::TalkingBook::Chapter unheard{{{"Appendix", 0}}};
    unheard.phrases.resize(paragraphs, {"Words", 0});
    const test::TalkingBook book{.chapters = {{{{"Heading"}, {"Phrase"}}, test::mp3Of({{440, 2}})}, unheard}};
    const test::TempFolder folder;
    ust_reader_load(folder.write("book.zip", book.daisy202().zipped()).c_str(), nullptr);
    while (ust_reader_navigation_nextOfMode(nav_AudioSync)) {
    }
    // A few milliseconds, so the best of more runs.
    return bench::seconds([] { ust_reader_navigation_nextOfMode(nav_TextSync); }, 10);
}

/// A chapter of this many empty divisions between two paragraphs.
std::string chapterWithElementsWithoutWords(int elements) {
    std::string chapter = "<p>Before.</p>";
    for (int element = 0; element < elements; ++element)
        chapter += "<div></div>";
    return chapter + "<p>After.</p>";
}

ust::DocumentPtr loadedWithoutNarration(const test::TempFolder& folder, int elements) {
    const std::string book = test::Epub{.chapters = {chapterWithElementsWithoutWords(elements)}}.files().zipped();
    ust_reader_load(folder.write("book.epub", book).c_str(), nullptr);
    return ust::reader().document();
}

/// The time of a step there and back by the mode over this many elements without words, between two paragraphs, from
/// caches that hold neither book: the smaller's elements fit in a processor's last cache and the larger's do not. In a
/// book without narration the phrase step is the step by whole sentences, and a step in time counts words.
double secondsToStepOverElementsWithoutWords(int mode, int elements) {
    const test::TempFolder folder;
    loadedWithoutNarration(folder, elements);
    return bench::coldSeconds([mode] {
        ust_reader_navigation_nextOfMode(mode);
        ust_reader_navigation_prevOfMode(mode);
    });
}

/// The time of the engine's own step there and back over this many elements without words, from cold caches.
double secondsForTheEnginesStepOverElementsWithoutWords(int elements) {
    const test::TempFolder folder;
    const auto engine = std::make_shared<ust::TextEngine>(loadedWithoutNarration(folder, elements));
    engine->moveToStart();
    return bench::coldSeconds([&] {
        engine->stepNext();
        engine->stepPrev();
    });
}

/// The time for speech to take up the first paragraph and find the one that it goes on to, past this many elements
/// without words, from cold caches.
double secondsForSpeechToGoOnOverElementsWithoutWords(int elements) {
    const test::TempFolder folder;
    const ust::DocumentPtr book = loadedWithoutNarration(folder, elements);
    const auto engine = std::make_shared<ust::TTSEngine>(book);
    engine->onSpeak = [](const char*, const unsigned*, const unsigned*) {};
    const ust::DocumentPosition start = ust::DocumentPosition::atText(book, book->textIndex.front());
    return bench::coldSeconds([&] {
        engine->setPosition(start);
        engine->play();
    });
}

/// The time for narration to go on from one clip to the next, past this many elements without a clip between them.
double secondsForNarrationToGoOnOverElementsWithoutClips(int elements) {
    test::BookFiles files =
        test::TalkingBook{.chapters = {{{{"Heading"}, {"Phrase"}}, test::mp3Of({{440, 2}})}}}.epub3();
    std::string& chapter = files["OEBPS/ch1.xhtml"];
    chapter.replace(chapter.find("<p id='p2'>"), 0, chapterWithElementsWithoutWords(elements));
    const test::TempFolder folder;
    ust_reader_load(folder.write("book.epub", files.zipped()).c_str(), nullptr);
    const auto engine = std::make_shared<ust::AudioEngine>(ust::reader().document());
    engine->moveToStart();
    return bench::coldSeconds([&] {
        engine->stepNext();
        engine->stepPrev();
    });
}

} // namespace

LQ_GOAL(Walking) {
    test::installUrlCoder();
    const ust::DocumentPtr small = narratedWithoutText(20'000);
    const ust::DocumentPtr large = narratedWithoutText(200'000);
    goal.atMost("time to step by text through 10 times the phrases that share a heading",
                secondsToWalk<ust::TextEngine>(large) / secondsToWalk<ust::TextEngine>(small), 15);
    goal.atMost("time to step by clip through 10 times the phrases, half without a text",
                secondsToWalk<ust::AudioEngine>(large) / secondsToWalk<ust::AudioEngine>(small), 15);
    goal.atMost("time for a phrase step at the end of the narration, before 10 times the paragraphs without it",
                secondsToStepPastTheNarration(200'000) / secondsToStepPastTheNarration(20'000), 20);
    // A walk of the elements takes some ten times as long over ten times as many; a lookup in an index does not.
    const auto overTenTimes = [](double (*secondsOver)(int)) { return secondsOver(200'000) / secondsOver(20'000); };
    goal.atMost(
        "time for a phrase step over 10 times the elements without words",
        overTenTimes([](int elements) { return secondsToStepOverElementsWithoutWords(nav_Sentence, elements); }), 15);
    goal.atMost("time for the engine's own step over 10 times the elements without words",
                overTenTimes(secondsForTheEnginesStepOverElementsWithoutWords), 5);
    goal.atMost("time for speech to go on over 10 times the elements without words",
                overTenTimes(secondsForSpeechToGoOnOverElementsWithoutWords), 5);
    goal.atMost(
        "time for a step of 10 seconds over 10 times the elements without words",
        overTenTimes([](int elements) { return secondsToStepOverElementsWithoutWords(nav_Time10Seconds, elements); }),
        5);
    goal.atMost("time for narration to go on over 10 times the elements without clips",
                overTenTimes(secondsForNarrationToGoOnOverElementsWithoutClips), 5);
}
