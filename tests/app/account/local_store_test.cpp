#include "account/data_service.h"
#include "account/unsaved_changes.h"
#include "support/folders.h"
#include "support/small_disk.h"

#include <gmock/gmock.h>

namespace lq {
namespace {

using testing::ElementsAre;
using testing::Pair;

class LocalStore : public testing::Test {
protected:
    LocalStore()
        : telling(unsaved::tellTo([this](const std::string& key, bool failed) { told.emplace_back(key, failed); })) {}
    ~LocalStore() override { telling.disconnect(); }

    test::TempFolder folder;
    test::SmallDisk disk{folder / "disk", 256 << 10};
    std::filesystem::path file = disk.path() / "local.sqlite";
    std::vector<std::pair<std::string, bool>> told;
    sigc::connection telling;
};

TEST_F(LocalStore, AStoreThatAFullDiskKeepsFromBeingReadIsNotOverwrittenWithDefaults) {
    if (!disk.available())
        GTEST_SKIP() << "No right to mount a file system";
    {
        LQDataService service(file);
        service.getVoiceSettings().rate = 90;
        service.getVoiceSettings().pitch = 120;
        ASSERT_TRUE(service.saveContext());
    }
    disk.fill();
    {
        LQDataService service(file);
        EXPECT_EQ(service.getVoiceSettings().rate, VoiceSettings().rate);
        EXPECT_FALSE(service.firstLaunch());
        // Changed while the file could not be read: the reader's change is the newest.
        service.getVoiceSettings().pitch = 140;
        EXPECT_FALSE(service.saveContext());
        EXPECT_FALSE(unsaved::retryAll());

        disk.makeRoom();
        EXPECT_TRUE(unsaved::retryAll());
        EXPECT_EQ(service.getVoiceSettings().rate, 90);
        EXPECT_EQ(service.getVoiceSettings().pitch, 140);
    }
    LQDataService restarted(file);
    EXPECT_EQ(restarted.getVoiceSettings().rate, 90);
    EXPECT_EQ(restarted.getVoiceSettings().pitch, 140);
    EXPECT_THAT(told,
                ElementsAre(Pair("storage-settings_unreadable", true), Pair("storage-settings_read_again", false)));
}

TEST_F(LocalStore, ASettingThatCouldNotBeSavedIsKeptAndSavedOnceThereIsRoom) {
    if (!disk.available())
        GTEST_SKIP() << "No right to mount a file system";
    LQDataService service(file);
    ASSERT_TRUE(service.saveContext());
    disk.fill();
    service.getVoiceSettings().rate = 90;
    EXPECT_FALSE(service.saveContext());
    EXPECT_THAT(told, ElementsAre(Pair("storage-settings_not_saved", true)));
    disk.makeRoom();
    EXPECT_TRUE(unsaved::retryAll());
    EXPECT_THAT(told, ElementsAre(Pair("storage-settings_not_saved", true), Pair("storage-saved_again", false)));
    EXPECT_EQ(LQDataService(file).getVoiceSettings().rate, 90);
}

TEST_F(LocalStore, WhatChangedWhileTheFileCouldNotBeReadIsLaidOverItWholeOnceItCan) {
    if (!disk.available())
        GTEST_SKIP() << "No right to mount a file system";
    const auto voice = [](const std::string& id) { return DownloadedVoice{id, id, id + ".dat", id + ".hdr"}; };
    {
        LQDataService service(file);
        for (const char* id : {"Ava", "Ben", "Cleo"})
            service.addDownloadedVoice(voice(id));
        service.getVoiceSettings().pitch = 120;
        ASSERT_TRUE(service.saveContext());
    }
    disk.fill();
    const auto ids = [](const LQDataService& service) {
        std::vector<std::string> ids;
        for (const DownloadedVoice& voice : service.downloadedVoices())
            ids.push_back(voice.vocalizerId);
        return ids;
    };
    {
        LQDataService service(file);
        service.addDownloadedVoice(voice("Dora"));
        // Changed and then changed back: the reader chose the value that the file did not hold.
        service.getVoiceSettings().pitch = 140;
        service.saveContext();
        service.getVoiceSettings().pitch = VoiceSettings().pitch;
        service.saveContext();

        disk.makeRoom();
        EXPECT_TRUE(unsaved::retryAll());
        EXPECT_THAT(ids(service), ElementsAre("Ava", "Ben", "Cleo", "Dora"));
        EXPECT_EQ(service.currentVoice().vocalizerId, "Dora");
    }
    LQDataService restarted(file);
    EXPECT_THAT(ids(restarted), ElementsAre("Ava", "Ben", "Cleo", "Dora"));
    EXPECT_EQ(restarted.downloadedVoices().back().datFile, "Dora.dat");
    EXPECT_EQ(restarted.currentVoice().vocalizerId, "Dora");
    EXPECT_EQ(restarted.getVoiceSettings().pitch, VoiceSettings().pitch);
}

} // namespace
} // namespace lq
