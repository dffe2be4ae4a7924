#include "app/support/keyboard_reader.h"
#include "books/content_range.h"
#include "support/book_builder.h"
#include "support/daisy_online_service.h"
#include "support/sink_recorder.h"

#include <gmock/gmock.h>

namespace {

using namespace test;

class Streaming : public KeyboardReaderTest {
protected:
    Streaming() {
        const TalkingBook book{.chapters = {{{{"First", 1}, {"Low tone", 1}}, mp3Of({{400, 2}})},
                                            {{{"Second", 1}, {"High tone", 1}}, mp3Of({{800, 2}})}}};
        lend("Daisy 2.02", book.daisy202());
    }

    void lend(const std::string& format, const BookFiles& files) {
        loan = {.title = "Tones", .format = format, .resources = {}};
        for (const auto& [name, content] : files)
            loan.resources.push_back({name, content});
    }

    /// Signs in, puts the loan on the bookshelf and opens it.
    void openLoan() {
        service.lists["issued"] = {"tones"};
        const std::string loans = categoryJson("My loans", "issued", {{"search_result_type", "B"}});
        addLibrary({"Talking Library", "external/dodp", service.url(),
                    categoryJson("", "", librarySettings, {loans, categoryJson("More", "new", {})})});
        start();
        openStreamedLoan("Talking Library", service.password, "Tones");
    }

    DaisyOnlineService::Resource& resource(const std::string& localUri) {
        return *std::ranges::find(loan.resources, localUri, &DaisyOnlineService::Resource::localUri);
    }

    DaisyOnlineService::Resource& firstSound() { return resource("1.mp3"); }

    /// The server answers the resource's HEAD, and then says nothing.
    void stall(DaisyOnlineService::Resource& stalled) {
        stalled.uri = server.url("/stalled");
        server.on("HEAD", "/stalled", HttpReply{stalled.content});
        server.on("GET", "/stalled", HttpReply::silence());
    }

    /// The server gives this in place of the first sound, for its HEAD and its GET.
    void replaceFirstSound(const HttpReply& reply) {
        firstSound().uri = server.url("/replaced");
        server.on("HEAD", "/replaced", reply);
        server.on("GET", "/replaced", reply);
    }

    static void play() { outputOf({"playerctl", "play"}); }

    DaisyOnlineService service;
    DaisyOnlineService::Item& loan = service.items["tones"];
    std::vector<std::pair<std::string, std::string>> librarySettings = {{"prefetch-contentmeta", "true"}};
};

TEST_F(Streaming, PlaysATalkingBookFromTheLibrary) {
    openLoan();
    seeContent("Low tone");
    const SinkRecorder sink;
    play();
    ASSERT_TRUE(eventually([&] { return !sink.tones().empty() && sink.tones().back().hertz > 700; }));
    EXPECT_NEAR(sink.tones().front().hertz, 400, 20);
    EXPECT_THAT(log(), testing::Not(testing::HasSubstr("s3cret")));

    // The book's own session ends with it, and the library's stays.
    press("ctrl+w");
    EXPECT_TRUE(eventually([&] { return service.sessionsLoggedOff() == 1; }));
    EXPECT_EQ(service.openSessions(), 1);
}

// A sound that comes as something else is the book's fault, and narration goes on past it. One that does not come
// whole is the network's, and the alert that says so stops the sound.
TEST_F(Streaming, ASoundThatIsAWebPageIsPassedOverAndToldAsMissing) {
    replaceFirstSound(HttpReply{"<!DOCTYPE html><html><body><p>Not found</p></body></html>"});
    openLoan();
    seeContent("Low tone");
    const SinkRecorder sink;
    play();
    see("sound is missing or damaged");
    ASSERT_TRUE(eventually([&] { return !sink.tones().empty() && sink.tones().back().hertz > 700; }));
    EXPECT_FALSE(isShowing("Streaming error"));
}

class SoundFromTheNetwork : public Streaming, public testing::WithParamInterface<std::pair<const char*, HttpReply>> {};

TEST_P(SoundFromTheNetwork, ThatIsRefusedOrCutOffIsToldAsTheNetworksFaultAlone) {
    replaceFirstSound(GetParam().second);
    openLoan();
    seeContent("Low tone");
    play();
    acknowledge("Streaming error");
    EXPECT_FALSE(eventually([&] { return isShowing("sound is missing"); }, std::chrono::seconds(2)));
}

HttpReply cutOff(std::string body) {
    HttpReply reply{std::move(body)};
    reply.cutAfter = reply.body.size() / 3;
    return reply;
}

INSTANTIATE_TEST_SUITE_P(Streaming, SoundFromTheNetwork,
                         testing::Values(std::pair{"refused", HttpReply::withStatus(404)},
                                         std::pair{"unavailable", HttpReply::withStatus(503)},
                                         std::pair{"cutOff", cutOff(mp3Of({{400, 2}}))}),
                         [](const auto& info) { return info.param.first; });

TEST_F(Streaming, AVeryLongRecordingPlaysAfterLittleOfItHasCome) {
    HttpReply recording{mp3Of({{400, 10}})};
    recording.repeat = 400'000'000 / recording.body.size();
    const auto sent = std::make_shared<std::atomic<std::int64_t>>();
    server.on("HEAD", "/long", recording);
    server.on("GET", "/long", [recording, sent](const HttpRequest& request) {
        const lq::ContentRange range = lq::parseContentRange(request.header("Range") + '/');
        const std::int64_t last = range.end.value_or(recording.body.size() * recording.repeat - 1);
        HttpReply reply = HttpReply::withStatus(206);
        for (std::int64_t at = range.start.value_or(0); at <= last; ++at)
            reply.body += recording.body[at % recording.body.size()];
        reply.headers = {
            {"Content-Range", std::to_string(last + 1 - std::ssize(reply.body)) + '-' + std::to_string(last) + "/*"}};
        *sent += std::ssize(reply.body);
        return reply;
    });
    firstSound().uri = server.url("/long");
    openLoan();
    seeContent("Low tone");
    const SinkRecorder sink;
    play();
    ASSERT_TRUE(eventually([&] { return !sink.tones().empty(); }));
    EXPECT_THAT(sent->load(), testing::AllOf(testing::Gt(0), testing::Le(2'000'000)));
}

TEST_F(Streaming, APhraseFarIntoAVariableBitRateIsHeardFromItsStart) {
    // A new tone each second, so that the bit rate varies and a seek that went wrong is heard.
    std::vector<Tone> tones;
    for (int second = 0; second < 55; ++second)
        tones.push_back({300.0 + 50 * (second % 12), 1});
    tones.insert(tones.end(), {{1000, 1}, {500, 300}});
    const std::string recording = mp3Of(tones, {.bitRate = 0, .summary = true});
    lend("Daisy 2.02",
         TalkingBook{.chapters = {{{{"First", 55}, {"Far tone", 1}, {"Tail", 300}}, recording}}}.daisy202());
    server.on("HEAD", "/far", HttpReply{recording});
    server.on("GET", "/far", [recording](const HttpRequest& request) {
        const lq::ContentRange range = lq::parseContentRange(request.header("Range") + '/');
        const std::int64_t start = range.start.value_or(0);
        const std::int64_t last = std::min(range.end.value_or(INT64_MAX), std::ssize(recording) - 1);
        HttpReply reply = HttpReply::withStatus(206, recording.substr(start, last + 1 - start));
        reply.headers = {{"Content-Range",
                          std::to_string(start) + '-' + std::to_string(last) + '/' + std::to_string(recording.size())}};
        return reply;
    });
    firstSound().uri = server.url("/far");
    openLoan();
    seeContent("First");
    press("alt+Right");
    seeContent("Far tone");

    const SinkRecorder sink;
    play();
    ASSERT_TRUE(eventually([&] { return sink.tones().size() >= 2; }));
    // Sound from before the phrase would be heard first; sound from after it would shorten the tone.
    EXPECT_NEAR(sink.tones().front().hertz, 1000, 20);
    EXPECT_NEAR(sink.tones().front().seconds(), 1, 0.2);
}

TEST_F(Streaming, SpeaksAnEpubFromTheLibrary) {
    lend("EPUB 3.0+audio",
         Epub{.chapters = {"<h1>Dawn</h1><p>The lamp was lit.</p>", "<p>The lamp went out.</p>"}}.files());
    openLoan();
    seeContent("The lamp was lit.");
    play();
    seeContent("The lamp went out.");
}

TEST_F(Streaming, AStalledServerGivesTheNoticeThenTheAlertAndTheBookStillCloses) {
    stall(firstSound());
    openLoan();
    seeContent("Low tone");
    play();
    see("Buffering");
    acknowledge("took too long");

    play();
    see("Buffering");
    press("ctrl+w");
    seeNo("Audio Settings");
    seeNo("Buffering");
    EXPECT_FALSE(isShowing("took too long"));
}

// Escape and Ctrl+W leave a book whose opening waits on the library, and the opening ends with the screen: nothing of
// it is told after, and the next opening is not held behind it.
TEST_F(Streaming, ABookStillOpeningIsLeftByEscapeOrCtrlW) {
    stall(resource("ncc.html"));
    openLoan();
    for (const char* key : {"Escape", "ctrl+w"}) {
        SCOPED_TRACE(key);
        see("Loading");
        press(key);
        seeNo("Loading");
        see("Results in \"My loans\"");
        EXPECT_FALSE(
            eventually([&] { return isShowing("took too long") || isShowing("could not"); }, std::chrono::seconds(3)));
        if (std::string_view(key) == "ctrl+w")
            server.on("GET", "/stalled", HttpReply{resource("ncc.html").content});
        chooseRow("Tones");
        pressButton("Open Book, streamed");
    }
    seeContent("First");
}

// A wait that went on would hold the move up, and its alert would then stop the sound that the move found.
TEST_F(Streaming, MovingAwayFromAStalledSoundPlaysTheNewPlaceAtOnce) {
    const TalkingBook book{.chapters = {{{{"First", 1}, {"Low tone", 1}}, mp3Of({{400, 2}})},
                                        {{{"Second", 1}, {"High tone", 13}}, mp3Of({{800, 14}})}}};
    lend("Daisy 2.02", book.daisy202());
    stall(firstSound());
    openLoan();
    seeContent("Low tone");
    const SinkRecorder sink;
    play();
    see("Buffering");
    press("ctrl+Down");
    seeNo("Buffering");
    ASSERT_TRUE(eventually([&] {
        const auto tones = sink.tones();
        return !tones.empty() && tones.back().hertz > 700 && tones.back().seconds() > 12;
    }));
    EXPECT_FALSE(isShowing("took too long"));

    press("alt+Up");
    see("Buffering");
    acknowledge("took too long");
}

// The notice shows only while the window answers and the picture is still awaited.
TEST_F(Streaming, APageWhosePictureIsStalledLeavesTheWindowAliveAndTheBookClosable) {
    Epub epub{.chapters = {"<h1>Dawn</h1><p>The lamp was lit.</p><p><img src='lamp.png' alt='A lamp'/></p>"},
              .manifest = "<item id='lamp' href='lamp.png' media-type='image/png'/>"};
    BookFiles files = epub.files();
    files["OEBPS/lamp.png"] = std::string(2'000, 'p');
    lend("EPUB 3.0+audio", files);
    stall(resource("OEBPS/lamp.png"));
    openLoan();
    see("Buffering");
    EXPECT_FALSE(isShowing("took too long"));
    acknowledge("took too long");
    seeContent("The lamp was lit.");

    for (int round = 0; round < 2; ++round) {
        press("ctrl+w");
        seeNo("Buffering");
        EXPECT_FALSE(isShowing("took too long"));
        chooseRow("Tones");
        pressButton("Open Book, streamed");
        see("Buffering");
    }
}

TEST_F(Streaming, TheLibrarysFaultIsShown) {
    service.on("getContentResources", soap::fault("invalidOperation", "Your loan has ended"));
    openLoan();
    see("Your loan has ended");
}

TEST_F(Streaming, TheFaultOfALibraryThatSendsLatinOneIsShownInItsOwnLetters) {
    // Such a library declares UTF-8 all the same, and its setting says what it sends.
    librarySettings.emplace_back("serverEncoding", "latin1");
    HttpReply fault = soap::fault("invalidOperation", "Votre pr\u00EAt a expir\u00E9");
    fault.body = R"(<?xml version="1.0" encoding="UTF-8"?>)" + fault.body;
    for (const auto& [utf8, latin1] : {std::pair{"\u00EA", "\xEA"}, {"\u00E9", "\xE9"}})
        fault.body.replace(fault.body.find(utf8), std::string_view(utf8).size(), latin1);
    service.on("getContentResources", fault);
    openLoan();
    see("Votre pr\u00EAt a expir\u00E9");
}

} // namespace
