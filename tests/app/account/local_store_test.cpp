#include "account/data_service.h"
#include "account/file_troubles.h"
#include "account/unsaved_changes.h"
#include "support/folders.h"
#include "support/small_disk.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lq {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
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

TEST_F(LocalStore, ADiskThatFilledWhileTheStoreWasOpenGivesNoRoomWhenItsLogGoes) {
    if (!disk.available())
        GTEST_SKIP() << "No right to mount a file system";
    {
        LQDataService seeded(file);
        seeded.getVoiceSettings().rate = 90;
        ASSERT_TRUE(seeded.saveContext());
    }
    auto service = std::make_unique<LQDataService>(file);
    disk.fill();
    // Closed, as when the program ends, the store removes its log and the log's index.
    service.reset();
    ASSERT_FALSE(std::filesystem::exists(file.string() + "-shm"));
    // What they held is not room for the next start, which the tests of a full disk take as full.
    LQDataService restarted(file);
    EXPECT_EQ(restarted.getVoiceSettings().rate, VoiceSettings().rate);
    disk.makeRoom();
    EXPECT_TRUE(unsaved::retryAll());
    EXPECT_EQ(restarted.getVoiceSettings().rate, 90);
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

/// A store of some pages, as one that has kept many voices is, with a setting made.
void seed(const std::filesystem::path& file, int voices = 200) {
    LQDataService service(file);
    for (int index = 0; index < voices; ++index)
        service.addDownloadedVoice(
            {"Voice " + std::to_string(index), std::to_string(index), std::string(100, 'd'), ""});
    service.getVoiceSettings().rate = 90;
    ASSERT_TRUE(service.saveContext());
}

TEST(DamagedLocalStore, IsSetAsideAndAFreshOneStartsFromTheDefaultsAndIsSaved) {
    for (const std::string damage : {"cut short", "emptied", "garbage"}) {
        const test::TempFolder folder;
        const std::filesystem::path file = folder / "local.sqlite";
        seed(file);
        const std::string whole = test::readFile(file);
        ASSERT_GT(whole.size(), 16384U) << damage;
        test::writeFile(file, damage == "cut short" ? whole.substr(0, whole.size() / 2)
                              : damage == "emptied" ? std::string()
                                                    : std::string(4096, '\x8F'));
        {
            LQDataService service(file);
            EXPECT_EQ(service.getVoiceSettings().rate, VoiceSettings().rate) << damage;
            EXPECT_FALSE(unsaved::isWaiting("storage-settings_unreadable")) << damage;
            service.getVoiceSettings().rate = 110;
            EXPECT_TRUE(service.saveContext()) << damage;
        }
        EXPECT_EQ(LQDataService(file).getVoiceSettings().rate, 110) << damage;
        EXPECT_EQ(test::readFile(folder / "local.sqlite.damaged").size(), damage == "cut short" ? whole.size() / 2
                                                                          : damage == "emptied" ? 0
                                                                                                : 4096)
            << damage;
    }
    // A whole store, and a new one, are not.
    const test::TempFolder folder;
    seed(folder / "local.sqlite");
    EXPECT_EQ(LQDataService(folder / "local.sqlite").getVoiceSettings().rate, 90);
    EXPECT_FALSE(std::filesystem::exists(folder / "local.sqlite.damaged"));
    EXPECT_FALSE(std::filesystem::exists(folder / "new.sqlite.damaged"));
}

TEST_F(LocalStore, AStoreThatAnotherProgramHoldsOrAReadOnlyDiskKeepsIsToldSo) {
    const std::filesystem::path held = folder / "held.sqlite";
    seed(held);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(held.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        // Held past the first retry: told then, and read once it is let go.
        LQDataService service(held);
        EXPECT_EQ(service.getVoiceSettings().rate, VoiceSettings().rate);
        EXPECT_THAT(told, IsEmpty());
        EXPECT_THAT(unsaved::wouldBeLost(), IsEmpty());
        service.getVoiceSettings().rate = 95;
        EXPECT_FALSE(service.saveContext());
        EXPECT_THAT(unsaved::wouldBeLost(), ElementsAre("storage-settings_locked"));
        EXPECT_FALSE(unsaved::retryAll());
        EXPECT_THAT(told, ElementsAre(Pair("storage-settings_locked", true)));
        sqlite3_close(other);
        EXPECT_TRUE(unsaved::retryAll());
        EXPECT_EQ(service.getVoiceSettings().rate, 95);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "held.sqlite.damaged"));
    // Held for a moment, as by a program that copies it: let go by the first retry, and nothing said.
    told.clear();
    seed(held);
    ASSERT_EQ(sqlite3_open(held.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        LQDataService service(held);
        sqlite3_close(other);
        EXPECT_TRUE(unsaved::retryAll());
        EXPECT_EQ(service.getVoiceSettings().rate, 90);
        EXPECT_THAT(told, IsEmpty());
    }

    if (!disk.available())
        GTEST_SKIP() << "No right to mount a file system";
    told.clear();
    seed(file, 0);
    ASSERT_EQ(mount(nullptr, disk.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    // Neither a store that is there nor a new one can be read there.
    for (const char* name : {"local.sqlite", "new.sqlite"}) {
        told.clear();
        LQDataService service(disk.path() / name);
        EXPECT_THAT(told, ElementsAre(Pair("storage-settings_no_access", true))) << name;
        unsaved::withdrawSettings("local store");
    }
    unsaved::withdrawSettings("local store");
}

TEST_F(LocalStore, AStoreThatCannotBeOpenedSaysWhatTheSystemSaid) {
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    const std::filesystem::path inPlace = folder / "folder/local.sqlite";
    std::filesystem::create_directories(inPlace / "inside");
    const std::filesystem::path closed = folder / "closed/local.sqlite";
    std::filesystem::create_directories(closed.parent_path());
    seed(closed);
    std::filesystem::permissions(closed.parent_path(), std::filesystem::perms::all);
    std::filesystem::permissions(closed, std::filesystem::perms::none);
    const std::filesystem::path homeless = folder / "gone/local.sqlite";
    const std::tuple<std::filesystem::path, std::string, std::string> cases[] = {
        {inPlace, "storage-settings_unreadable",
         "Its file, " + inPlace.string() + ", cannot be opened: Is a directory."},
        {closed, "storage-settings_no_access",
         "Its file, " + closed.string() + ", cannot be opened: Permission denied."},
        {homeless, "storage-settings_unreadable",
         "Its folder, " + homeless.parent_path().string() + ", may not be written: No such file or directory."},
    };
    for (const auto& [file, key, cause] : cases) {
        // Root opens every file, so the store runs as a user who cannot override a file's mode.
        const pid_t child = fork();
        if (child == 0) {
            const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
            LQDataService service(file);
            const bool toldSo = told == std::vector{std::pair{key, true}} && unsaved::causeOf(key) == cause;
            if (!toldSo)
                fprintf(stderr, "%s: %s\n", told.empty() ? "nothing" : told[0].first.c_str(),
                        unsaved::causeOf(told.empty() ? key : told[0].first).c_str());
            _exit(dropped && toldSo ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << file;
    }
    EXPECT_TRUE(std::filesystem::is_directory(inPlace / "inside"));
}

TEST_F(LocalStore, WhatCouldNotBeSavedSaysWhyAsTheFolderTellsIt) {
    if (!disk.available())
        GTEST_SKIP() << "No right to mount a file system";
    EXPECT_EQ(fileTroubles::whyNotSaved(disk.path()), "The disk may be full.");
    disk.fill();
    EXPECT_EQ(fileTroubles::whyNotSaved(disk.path()), "The disk is full.");
    disk.makeRoom();
    ASSERT_EQ(mount(nullptr, disk.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_EQ(fileTroubles::whyNotSaved(disk.path()),
              "Its folder, " + disk.path().string() + ", may not be written: Read-only file system.");
    // A book copied from a disk that is there, or one that was taken away.
    const std::filesystem::path book = folder.write("book.epub", "x");
    EXPECT_EQ(fileTroubles::whyNotCopied(book, folder.path()), "The disk may be full.");
    EXPECT_EQ(fileTroubles::whyNotCopied(folder / "gone/book.epub", folder.path()),
              "Its file, " + (folder / "gone/book.epub").string() +
                  ", cannot be read: No such file or directory. The disk that holds it may have been taken away.");

    // A file in the folder that the system would not give, which is not written over, rather than a guess.
    const std::filesystem::path shelf = folder / "Downloads/localcontent.db3";
    for (const char* name : {"Downloads", "Downloads_other"})
        std::filesystem::create_directories(folder / name);
    fileTroubles::tellUnreadable("the list of your books", shelf, EIO);
    EXPECT_EQ(fileTroubles::whyNotCopied(book, folder / "Downloads"),
              "Its file, " + shelf.string() +
                  ", cannot be read: Input/output error, so Lumenquill writes nothing over it.");
    EXPECT_EQ(fileTroubles::whyNotSaved(folder / "Downloads_other"), "The disk may be full.");
}

} // namespace
} // namespace lq
