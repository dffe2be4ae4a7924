#include "account/data_service.h"
#include "app/settings/open_book.h"
#include "app/support/running_app.h"
#include "reader/reader_module.h"
#include "settings/add_voices_screen.h"
#include "settings/colour_list.h"
#include "settings/colour_pickers.h"
#include "settings/lexicon_editor.h"
#include "settings/lexicon_helper.h"
#include "settings/math_settings_screen.h"
#include "settings/routes.h"
#include "shell/router.h"
#include "support/book_builder.h"
#include "support/http_server.h"
#include "support/sink_recorder.h"
#include "support/synthesiser_log.h"

#include <datasync/reader_settings.h>
#include <gmock/gmock.h>
#include <gtkmm/treeview.h>
#include <ust/speech.h>

#include <numeric>

namespace lq {
namespace {

using test::eventually;
using testing::ElementsAre;

struct Speech {
    /// The time for which the voice sounded, and its longest silence.
    double seconds = 0;
    double pause = 0;
    double hertz = 0;
};

Speech measure(const test::Samples& samples) {
    constexpr int rate = test::SinkRecorder::sampleRate;
    constexpr int frame = rate / 25;
    Speech speech;
    std::vector<int> periods;
    double silence = 0;
    for (auto at = samples.begin(); samples.end() - at > 2 * frame; at += frame) {
        const auto likeness = [at](int lag) { return std::inner_product(at, at + frame, at + lag, 0.0); };
        if (likeness(0) < frame * 200.0 * 200) {
            silence += 1.0 * frame / rate;
            continue;
        }
        if (!periods.empty())
            speech.pause = std::max(speech.pause, silence);
        silence = 0;
        speech.seconds += 1.0 * frame / rate;
        std::pair<double, int> best;
        for (int lag = rate / 350; lag < rate / 60; ++lag)
            best = std::max(best, {likeness(lag), lag});
        periods.push_back(best.second);
    }
    std::ranges::sort(periods);
    speech.hertz = periods.empty() ? 0 : 1.0 * rate / periods[periods.size() / 2];
    return speech;
}

class AudioSettingsScreen : public OpenBook {
protected:
    static void readToTheEnd() {
        LQAudiEngine& audio = LQReaderModule::instance().audioEngine;
        audio.playAudio();
        EXPECT_TRUE(eventually([&] { return audio.isPlaying(); }));
        EXPECT_TRUE(eventually([&] { return !audio.isPlaying(); }));
    }

    static test::Samples playToTheEnd() {
        const test::SinkRecorder recorder;
        readToTheEnd();
        return recorder.samples();
    }

    /// What the synthesiser is given when a new text of one paragraph is read from its start.
    std::vector<std::string> saidWhenRead(const std::string& paragraph) {
        open({.fileType = FileType::Text,
              .id = "said" + std::to_string(++readings_),
              .title = "Said",
              .text = test::xhtmlOf("<p>" + paragraph + "</p>")});
        // Reading starts over once the page is in.
        EXPECT_TRUE(pageGives("document.body.textContent.includes('" + paragraph + "')", "true"));
        const test::SynthesiserLog log;
        readToTheEnd();
        return log.texts();
    }

    /// Two paragraphs, as they sound after the change from the default settings.
    Speech heardAfter(const std::function<void()>& change) {
        openText();
        openAudioSettings(true);
        // The synthesiser answers on a later turn of the main loop.
        EXPECT_TRUE(offers("Voice: Loading voices"));
        press("Reset");
        change();
        closeSheet();
        return measure(playToTheEnd());
    }

    /// Gives what a screen reader says of the new value.
    std::string setInVoiceSettings(const std::string& slider, double value) {
        press("Voice Settings");
        slide(slider, value);
        std::string spoken = spokenValueOf(slider);
        closeSheet();
        return spoken;
    }

private:
    int readings_ = 0;
};

TEST_F(AudioSettingsScreen, RatePitchPauseAndVoiceChangeTheSound) {
    const Speech usual = heardAfter([] {});
    ASSERT_GT(usual.seconds, 0.5);
    const Speech fast = heardAfter([&] { slide("Speech rate", 100); });
    const Speech high = heardAfter([&] { EXPECT_EQ(setInVoiceSettings("Pitch", 200), "200%"); });
    const Speech paused = heardAfter([&] { EXPECT_EQ(setInVoiceSettings("Pause", 1.8), "1.8 s"); });
    const Speech woman = heardAfter([&] {
        control("Voice: English");
        pick("Voice:", "English (Great Britain)+female3");
    });
    EXPECT_LT(fast.seconds, usual.seconds * 0.8);
    EXPECT_GT(high.hertz, usual.hertz * 1.2);
    EXPECT_GT(paused.pause, 1.7);
    EXPECT_GT(woman.hertz, usual.hertz * 1.2);
}

TEST_F(AudioSettingsScreen, LexiconsAreEditedAndReachTheSpeech) {
    openText();
    openAudioSettings(true);
    EXPECT_FALSE(control("Edit lexicon").is_sensitive());
    press("New lexicon");
    type("Lexicon name", "Pets");
    press("Add");
    for (const auto& [word, replacement] :
         {std::pair{"cat", "lion"}, {"dog", "wolf"}, {"hen", "eagle"}, {"cat", "tiger"}}) {
        type("Word", word);
        type("Say it as", replacement);
        press(offers("Update") ? "Update" : "Save");
    }
    press("Edit");
    dynamic_cast<Gtk::TreeView&>(control("My corrections")).set_cursor(Gtk::TreePath("0"));
    press("Move Up");
    press("Move Down");
    type("Word", "hen");
    press("Remove from");
    press("Yes");
    EXPECT_THAT(LQLexiconHelper::getLexiconFor("Pets"),
                ElementsAre(LexiconEntry{"dog", "wolf"}, LexiconEntry{"cat", "tiger"}));
    closeSheet();
    closeSheet();
    EXPECT_THAT(saidWhenRead("A cat and a hen, and a dog."), ElementsAre("A tiger and a hen, and a wolf."));

    openAudioSettings(true);
    pick("Lexicon", "No lexicon");
    EXPECT_FALSE(control("Remove lexicon").is_sensitive());
    pick("Lexicon", "Pets");
    press("Remove lexicon");
    press("Remove");
    EXPECT_TRUE(offers("Lexicon: No lexicon"));
    closeSheet();
    EXPECT_THAT(saidWhenRead("A cat and a hen."), ElementsAre("A cat and a hen."));
}

TEST_F(AudioSettingsScreen, PageNumbersAreSkippedInNarration) {
    const test::TempFolder folder;
    test::TalkingBook{
        .chapters = {{{{"Heading"}, {"7", 1, true}, {"Text"}}, test::mp3Of({{400, 1}, {800, 1}, {1200, 1}})}}}
        .daisy202()
        .writeTo(folder.path());
    // The clips that sound for longer than a moment, and how long after the first one's end the last one starts.
    const auto hearFromTheStart = [&](const std::string& id) {
        open({.id = id,
              .title = "A Talking Book",
              .locations = {{"application/x-daisy202TextAndAudio", folder / "ncc.html", true}}});
        std::vector<test::HeardTone> tones = test::tonesIn(playToTheEnd(), test::SinkRecorder::sampleRate);
        std::erase_if(tones, [](const test::HeardTone& tone) { return tone.seconds() < 0.2; });
        std::vector<long> heard;
        for (const test::HeardTone& tone : tones)
            heard.push_back(std::lround(tone.hertz / 400) * 400);
        return std::pair{heard, tones.empty() ? 0 : tones.back().start - tones.front().end};
    };
    const auto [read, gapWhenRead] = hearFromTheStart("read");
    EXPECT_THAT(read, ElementsAre(400, 800, 1200));
    EXPECT_GT(gapWhenRead, 0.9);

    openAudioSettings(false);
    EXPECT_FALSE(offers("Voice"));
    slide("Playback speed", 125);
    press("What to Read");
    press("Read page numbers");
    closeSheet();
    closeSheet();
    EXPECT_EQ(LQDataService::instance().getAudioSettings().audioSpeed, 125);
    // Played in silence, the clip would leave a gap of 0.8 s.
    const auto [skipped, gapWhenSkipped] = hearFromTheStart("skipped");
    EXPECT_THAT(skipped, ElementsAre(400, 1200));
    EXPECT_LT(gapWhenSkipped, 0.3);
}

TEST_F(AudioSettingsScreen, MathChoicesAreStored) {
    openText();
    Sheet::present(std::make_unique<LQMathSettingsVC>());
    press("German");
    press("Terse");
    EXPECT_STREQ(datasync_lq_settings_getMathLanguage(), "de");
    EXPECT_EQ(datasync_lq_settings_getMathVerbosity(), 0);
    EXPECT_EQ(datasync_lq_settings_getMathImpairment(), 2);
}

using SettingsSheets = OpenBook;

TEST_F(SettingsSheets, TheFirstTabLeavesTheControlThatHasTheFocus) {
    openText();
    LQLexiconHelper::addNewVoiceLexicon("Pets");
    LQLexiconHelper::setCurrentLexicon("Pets");
    const std::pair<std::function<std::unique_ptr<Sheet>()>, const char*> sheets[] = {
        {[] { return std::make_unique<LQVoiceLexiconVC>(); }, "Word"},
        {[] { return std::make_unique<LQColorPickerV>("Text colour", Colour::fromRgb(0), [](const Colour&) {}); },
         "Black"},
        {[] { return std::make_unique<LQColorPickerSlidersVC>(Colour::fromRgb(0), [](const Colour&) {}); }, "Red"},
    };
    for (const auto& [make, focused] : sheets) {
        Sheet::present(make());
        Gtk::Window& sheet = LQRouter::instance().frontWindow();
        const auto focusName = [&] {
            Gtk::Widget* focus = sheet.get_focus();
            return std::string(focus ? focus->get_accessible()->get_name() : "");
        };
        ASSERT_TRUE(eventually([&] { return sheet.has_toplevel_focus() && focusName().starts_with(focused); }))
            << focused;
        const Gtk::Widget* first = sheet.get_focus();
        test::outputOf({"xdotool", "key", "Tab"});
        EXPECT_TRUE(eventually([&] { return sheet.get_focus() != first; })) << focused;
        closeSheet();
    }
}

/// One for the program, as the configuration that names it is for the process.
test::HttpServer& voiceShop() {
    static test::HttpServer server;
    return server;
}

/// The configuration is read once a process, by whichever part of the application asks first, which may be a test
/// before the one that visits the shop: so the shop is named before the first test runs.
struct VoiceShopInTheConfiguration : testing::Environment {
    void SetUp() override {
        test::writeFile(Glib::get_user_config_dir() + "/lumenquill/lumenquill.conf",
                        "[voices]\nurl=" + voiceShop().url() + "\nuser=ann\npassword=secret\n");
    }
};
[[maybe_unused]] const testing::Environment* const voiceShopInTheConfiguration =
    testing::AddGlobalTestEnvironment(new VoiceShopInTheConfiguration);

class AddVoicesScreen : public AudioSettingsScreen {
protected:
    test::HttpServer& server = voiceShop();
};

TEST_F(AddVoicesScreen, PlaysDownloadsAndRemovesAVoice) {
    const std::string digestOfA = "0cc175b9c0f1b6a831c399e269772661";
    server.on("GET", "/downloads/inapp/v3/ava.*", test::HttpReply{"a"});
    server.on("GET", "/downloads/inapp/v3/samples/7.mp3", test::HttpReply{test::mp3Of({{600, 20}})});
    server.on(
        "GET", "/downloads/inapp/v3/voices.json",
        test::HttpReply{R"({"voice": [{"id": "7", "name": "Ava", "language": "English", "brand": "Premium", "size": 1,
        "vocalizerid": "ava", "url_dat": "ava.dat", "url_hdr": "ava.hdr", "checksum_dat": ")" +
                        digestOfA + R"(", "checksum_hdr": ")" + digestOfA + "\"}]}"});
    openText();
    Sheet::present(std::make_unique<LQAddVoicesTableViewController>());

    const test::SinkRecorder recorder;
    press("Play");
    EXPECT_TRUE(eventually([&] { return !recorder.tones().empty(); }));
    press("Download voice");
    EXPECT_FALSE(control("Download under way").is_sensitive());
    press("OK");
    EXPECT_EQ(LQDataService::instance().currentVoice().name, "Ava");
    press("Delete");
    EXPECT_TRUE(offers("Download voice") && offers("Play"));
    for (const test::HttpRequest& request : server.requests())
        EXPECT_EQ(request.header("Authorization"), "Basic YW5uOnNlY3JldA==") << request.target;
}

} // namespace
} // namespace lq
