#include "app/support/running_app.h"
#include "support/book_builder.h"
#include "support/goal.h"
#include "support/sink_recorder.h"

#include <glibmm/miscutils.h>

#include <algorithm>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using test::RunningApp;

constexpr char firstLine[] = "The first line.";

/// 40 chapters of 4,500 words. Each novel has its own title, so that each is new to the library.
std::filesystem::path writeNovel(const test::TempFolder& folder, const std::string& title) {
    test::Epub epub{.title = title};
    for (int chapter = 1; chapter <= 40; ++chapter) {
        std::string body = "<h1>Chapter " + std::to_string(chapter) + "</h1><p>" + firstLine + "</p>";
        for (int paragraph = 0; paragraph < 100; ++paragraph) {
            body += "<p>";
            for (int sentence = 0; sentence < 5; ++sentence)
                body += "The quiet reader turned another page before the dawn. ";
            body += "</p>";
        }
        epub.chapters.push_back(std::move(body));
    }
    return folder.write(title + ".epub", epub.files().zipped());
}

/// A chapter of 40 paragraphs, each of which holds a formula when `withFormulas` is set, and plain words otherwise.
std::filesystem::path writeFormulas(const test::TempFolder& folder, const std::string& title, bool withFormulas) {
    std::string body = std::string("<h1>Chapter 1</h1><p>") + firstLine + "</p>";
    for (int paragraph = 0; paragraph < 40; ++paragraph) {
        const std::string power = std::to_string(paragraph + 2);
        body += "<p>The root is " +
                (withFormulas ? R"(<math xmlns="http://www.w3.org/1998/Math/MathML"><mi>x</mi><mo>=</mo><mfrac>)"
                                R"(<mrow><mo>-</mo><mi>b</mi><mo>&#xB1;</mo><msqrt><msup><mi>b</mi><mn>)" +
                                    power +
                                    "</mn></msup><mo>-</mo><mn>4</mn><mi>a</mi><mi>c</mi></msqrt></mrow>"
                                    "<mrow><mn>2</mn><mi>a</mi></mrow></mfrac></math>"
                              : "a quiet number " + power) +
                " as before.</p>";
    }
    return folder.write(title + ".epub", test::Epub{.title = title, .chapters = {body}}.files().zipped());
}

void awaitFirstLine(const RunningApp& app) {
    if (!app.comesToShow(firstLine))
        throw std::runtime_error("The first page never came");
}

double secondsToSound(const std::function<void()>& speak) {
    const test::SinkRecorder sink;
    const Clock::time_point asked = Clock::now();
    speak();
    std::optional<double> heardAt;
    test::eventually([&] {
        const test::Samples samples = sink.samples();
        if (const auto loud = std::ranges::find_if(samples, [](int sample) { return sample > 500; });
            loud != samples.end())
            heardAt = static_cast<double>(loud - samples.begin()) / test::SinkRecorder::sampleRate;
        return heardAt.has_value();
    });
    return heardAt.value() - sink.secondsAt(asked);
}

/// A data-sync store as large as one that holds 5,000 bookmarks, in the form that a book's bookmark file has. The
/// program writes the store whole whenever the place changes, and keeps a group that it does not use as it stands.
std::filesystem::path writeLargeStore() {
    std::string bookmarks;
    for (int index = 0; index < 5000; ++index)
        bookmarks +=
            (index ? ",\"" : "\"") + std::to_string(index) +
            R"(":{"changed":"2026-12-01T10:00:00Z","data":{"relativePosition":"0.)" + std::to_string(index) +
            R"(","sectionFilename":"chapter)" + std::to_string(index % 40) +
            R"(.xhtml","syncEventIndex":"12","syncId":"p)" + std::to_string(index) +
            R"(","syncSrc":"chapter.xhtml#p","type":"1","usertext":"A note on the quiet reader and the dawn"},)"
            R"("deleted":false,"dirty":false,"meta":[],"revision":3,"serverChanged":""})";
    const std::filesystem::path store = Glib::get_user_data_dir() + "/lumenquill/dataSync_.json";
    test::writeFile(store, "{\"bookmarks\":{" + bookmarks + "}}");
    return store;
}

std::filesystem::file_time_type lastWritten(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::last_write_time(file, error);
}

} // namespace

LQ_GOAL(FirstPage) {
    const test::TempFolder folder;
    // The best of as many runs on both sides, each of the reader's with a novel it has not seen.
    constexpr int runs = 3;
    std::vector<std::filesystem::path> novels;
    for (int run = 0; run < runs; ++run)
        novels.push_back(writeNovel(folder, "Start " + std::to_string(run)));
    const double bare = bench::seconds([] { awaitFirstLine(RunningApp({}, "bench/bare_window")); }, runs);
    std::size_t opened = 0;
    const double reader =
        bench::seconds([&] { awaitFirstLine(RunningApp(novels.at(opened++ % novels.size()))); }, runs);
    goal.atMost("time from a new novel to its first page, against a bare web view", reader / bare, 3);
}

LQ_GOAL(Speaking) {
    const test::TempFolder folder;
    const RunningApp app(writeNovel(folder, "Speech"));
    awaitFirstLine(app);
    const auto say = [] { test::outputOf({"spd-say", "--wait", "Chapter 1"}); };
    say();
    const double baseline = secondsToSound(say);
    goal.atMost("seconds from play to sound, beyond those of spd-say",
                secondsToSound([&] { app.player("play"); }) - baseline, 0.1);

    // Each step is 15 seconds of speech.
    const auto readMinutes = [&](int minutes) {
        for (int step = 0; step < minutes * 4; ++step)
            app.player("next");
        return bench::residentBytes(app.pid());
    };
    const double settled = readMinutes(30);
    goal.atMost("memory after stepping through a further hour of speech, against before", readMinutes(60) / settled,
                1.05);
}

LQ_GOAL(SpeakingFormulas) {
    const test::TempFolder folder;
    // The interface thread's longest pause while speech starts to read a page, beyond the quickest answer.
    const auto longestPause = [&](bool withFormulas) {
        const RunningApp app(writeFormulas(folder, withFormulas ? "Formulas" : "Words", withFormulas));
        awaitFirstLine(app);
        // Asked from the start, for the player's command waits for the interface thread too.
        auto asking = std::async(std::launch::async, [&] { return app.answerTimes(std::chrono::seconds(8)); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        app.player("play");
        const auto answers = asking.get();
        app.player("pause");
        if (answers.empty())
            throw std::runtime_error("The program never answered");
        const auto [quickest, longest] = std::ranges::minmax(answers);
        return std::chrono::duration<double, std::milli>(longest - quickest).count();
    };
    const double words = longestPause(false);
    goal.atMost("ms of the interface thread's longest pause as speech reads formulas, beyond that for words",
                longestPause(true) - words, 20);
}

LQ_GOAL(PlayingWithALargeStore) {
    const test::TempFolder folder;
    const std::filesystem::path novel = writeNovel(folder, "Long store");
    const std::filesystem::path store = writeLargeStore();
    const RunningApp app(novel);
    awaitFirstLine(app);
    const auto before = lastWritten(store);
    app.player("play");
    const auto answers = app.answerTimes(std::chrono::minutes(1));
    app.player("pause");
    if (answers.empty() || lastWritten(store) == before ||
        test::readFile(store).find(R"("4999":)") == std::string::npos)
        throw std::runtime_error("The store was not written while the book played");
    // Beyond the time that the quickest answer took, which is the question's own.
    const auto [quickest, longest] = std::ranges::minmax(answers);
    goal.atMost("ms of the interface thread's longest pause in a minute of speech, 5,000 bookmarks stored",
                std::chrono::duration<double, std::milli>(longest - quickest).count(), 20);
}
