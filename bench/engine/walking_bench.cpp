#include "support/goal.h"

#include "audio/audio_engine.h"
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

/// The time of a phrase step there and back over this many elements without words, between two paragraphs, from caches
/// that hold neither book: the smaller's elements fit in a processor's last cache and the larger's do not.
double secondsToStepOverElementsWithoutWords(int elements) {
    std::string chapter = "<p>Before.</p>";
    for (int element = 0; element < elements; ++element)
        chapter += "<div></div>";
    chapter += "<p>After.</p>";
    const test::TempFolder folder;
    ust_reader_load(folder.write("book.epub", test::Epub{.chapters = {chapter}}.files().zipped()).c_str(), nullptr);
    return bench::coldSeconds([] {
        ust_reader_navigation_nextOfMode(nav_EngineDefault);
        ust_reader_navigation_prevOfMode(nav_EngineDefault);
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
    goal.atMost("time for a phrase step over 10 times the elements without words",
                secondsToStepOverElementsWithoutWords(200'000) / secondsToStepOverElementsWithoutWords(20'000), 15);
}
