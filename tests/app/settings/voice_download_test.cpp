#include "app/support/running_app.h"
#include "app/support/unruly_answers.h"
#include "settings/voice_download_manager.h"
#include "support/folders.h"
#include "support/http_server.h"

#include <glibmm/checksum.h>
#include <gmock/gmock.h>
#include <ust/zip.h>

namespace lq {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

std::string md5(const std::string& bytes) {
    return Glib::Checksum::compute_checksum(Glib::Checksum::CHECKSUM_MD5, bytes);
}

/// A drip is told within a second.
class VoiceDownload : public testing::Test {
protected:
    static void SetUpTestSuite() { test::shortenThePaceRule("0.5"); }

    VoiceDownload() {
        server.on("GET", "/downloads/inapp/v3/*", [this](const test::HttpRequest& request) {
            if (request.header("Authorization") != "Basic YW5uOnNlY3JldA==")
                return test::HttpReply::withStatus(401);
            if (request.path.ends_with("missing.hdr"))
                return test::HttpReply::withStatus(404, "header");
            return test::HttpReply{request.path.ends_with(".hdr") ? "header" : data};
        });
    }

    CatalogueVoice voiceNamed(const std::string& name) const {
        return {.name = name,
                .vocalizerId = name + "-id",
                .datFile = name + ".dat",
                .hdrFile = name + ".hdr",
                .datChecksum = md5(data),
                .hdrChecksum = md5("header")};
    }

    bool completes(LQDownloadManager& through, const CatalogueVoice& voice) {
        std::optional<bool> outcome;
        through.voiceDownloadComplete.connect([&](const CatalogueVoice&) { outcome = true; });
        through.failed.connect([&](VoiceFailure failure) {
            outcome = false;
            lastFailure = failure;
        });
        through.download(voice);
        EXPECT_TRUE(through.running());
        EXPECT_TRUE(test::eventually([&] { return outcome.has_value(); }));
        EXPECT_FALSE(through.running());
        through.voiceDownloadComplete.clear();
        through.failed.clear();
        return outcome.value_or(false);
    }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(documents))
            names.push_back(entry.path().filename());
        return names;
    }

    std::optional<VoiceFailure> lastFailure;
    const std::string data = std::string(300'000, 'v');
    test::TempFolder folder;
    const std::filesystem::path documents = folder.write("documents/store.json", "kept").parent_path();
    test::HttpServer server;
    LQDataService records{folder / "local.sqlite"};
    LQDownloadManager manager{{server.url(), "ann", "secret"}, documents, records};
};

TEST_F(VoiceDownload, InstallsOverLeftoversAndRemoves) {
    test::writeFile(documents / "Ava.hdr", "leftover");
    ASSERT_TRUE(completes(manager, voiceNamed("Ava")));
    EXPECT_EQ(manager.percentDone(), 100);
    EXPECT_EQ(test::readFile(documents / "Ava.dat"), data);
    EXPECT_EQ(test::readFile(documents / "Ava.hdr"), "header");

    ASSERT_TRUE(completes(manager, voiceNamed("Tom")));
    LQDataService restarted(folder / "local.sqlite");
    EXPECT_EQ(restarted.downloadedVoices().size(), 2u);
    EXPECT_EQ(restarted.currentVoice().name, "Tom");
    EXPECT_EQ(restarted.getAudioSettings().voiceType, "paid");

    manager.remove(voiceNamed("Tom"));
    EXPECT_EQ(records.currentVoice().name, "Ava");
    EXPECT_THAT(files(), UnorderedElementsAre("store.json", "Ava.dat", "Ava.hdr"));
    manager.remove(voiceNamed("Ava"));
    EXPECT_EQ(records.getAudioSettings().voiceType, "free");
    EXPECT_THAT(files(), ElementsAre("store.json"));
}

TEST_F(VoiceDownload, EveryFailureIsReportedAndLeavesNothing) {
    ASSERT_TRUE(completes(manager, voiceNamed("Tom")));
    const std::pair<std::string CatalogueVoice::*, std::string> faults[] = {
        {&CatalogueVoice::datChecksum, md5("other")},
        {&CatalogueVoice::hdrChecksum, md5("other")},
        {&CatalogueVoice::hdrFile, "missing.hdr"},
        {&CatalogueVoice::datFile, "../escaped.dat"},
        {&CatalogueVoice::datFile, "store.json"},
        {&CatalogueVoice::datFile, "Tom.dat"},
        {&CatalogueVoice::name, ""},
    };
    for (const auto& [field, value] : faults) {
        SCOPED_TRACE(value);
        CatalogueVoice voice = voiceNamed("Ava");
        voice.*field = value;
        EXPECT_FALSE(completes(manager, voice));
        EXPECT_FALSE(manager.isInstalled(voice));
        EXPECT_THAT(files(), UnorderedElementsAre("store.json", "Tom.dat", "Tom.hdr"));
    }
    EXPECT_FALSE(exists(folder / "escaped.dat"));
    EXPECT_EQ(test::readFile(documents / "store.json"), "kept");

    for (const VoiceServer& unusable : {VoiceServer{server.url(), "ann", "wrong"}, VoiceServer{}}) {
        LQDownloadManager other(unusable, documents, records);
        EXPECT_FALSE(completes(other, voiceNamed("Ava")));
        EXPECT_EQ(lastFailure, VoiceFailure::Other);
    }
}

// The reader is told what stopped it, and nothing of it is kept.
TEST_F(VoiceDownload, ADownloadStoppedByTheRulesOfEveryTransferSaysWhy) {
    test::HttpReply stated = test::hugeReply(2 * ust_zip_bookLimits().largestTotal);
    stated.stallAfter = 0;
    server.on("GET", "/downloads/inapp/v3/Large.dat", stated);
    server.on("GET", "/downloads/inapp/v3/Slow.dat", test::HttpReply{.drip = std::chrono::milliseconds(50)});
    server.on("GET", "/downloads/inapp/v3/Headless.hdr",
              test::HttpReply{.drip = std::chrono::milliseconds(50), .dripsHeaders = true});
    CatalogueVoice headless = voiceNamed("Headless");
    for (const auto& [voice, failure] : {std::pair{voiceNamed("Large"), VoiceFailure::TooLarge},
                                         {voiceNamed("Slow"), VoiceFailure::ServerStoppedAnswering},
                                         {headless, VoiceFailure::ServerStoppedAnswering}}) {
        lastFailure.reset();
        EXPECT_FALSE(completes(manager, voice)) << voice.name;
        EXPECT_EQ(lastFailure, failure) << voice.name;
        EXPECT_THAT(files(), ElementsAre("store.json")) << voice.name;
    }
}

TEST(VoiceCatalogue, GroupsByLanguageAndSurvivesOddEntries) {
    const auto voices = parseVoiceCatalogue(R"json({"voice": [
        {"name": "Zoe", "language": "Français (Canada)", "size": "1536"}, 7,
        {"name": "Luc", "language": "francais", "size": 1024}, {"name": null, "language": "Dutch"}]})json");
    ASSERT_EQ(voices.size(), 3u);
    const auto sections = voiceSections(voices);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1].language, "francais");
    EXPECT_THAT(sections[1].voices, ElementsAre(1, 2));
    EXPECT_THAT(sections[2].voices, ElementsAre(2));
    EXPECT_EQ(voiceSizeText(voices[1].size), "1024.00 bytes");
    EXPECT_EQ(voiceSizeText(voices[2].size), "1.50 KB");
    for (const char* json : {"", "[]", "{}", R"({"voice": 1})"})
        EXPECT_TRUE(parseVoiceCatalogue(json).empty()) << json;
}

} // namespace
} // namespace lq
