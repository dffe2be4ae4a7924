#include "support/folders.h"

#include <gmock/gmock.h>
#include <lq/saved_files.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using lq::saved::Outcome;
using lq::saved::Trouble;
using testing::ElementsAre;

namespace {

/// A file of the tests' own form: whole when it ends as it began, `[` ... `]`.
struct Reading {
    std::vector<std::string> given;
    lq::saved::Reader reader() {
        return [this](std::string_view bytes) {
            given.emplace_back(bytes);
            return bytes.starts_with('[') && bytes.ends_with(']');
        };
    }
};

struct Told {
    Told() {
        lq::saved::setReporter([this](const fs::path& file, Trouble trouble, int error) {
            told.push_back(file.filename().string() + " " + std::to_string(int(trouble)) + " " + std::to_string(error));
        });
    }
    ~Told() { lq::saved::setReporter(nullptr); }
    std::vector<std::string> told;
};

/// Runs `work` as a user who cannot override file modes, as a reader does; its result.
bool asAnotherUser(const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0)
        _exit(setgid(65534) == 0 && setuid(65534) == 0 && work() ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(SavedFiles, ReadDamagedFilesFromTheirPreviousCopyAndSetEachAsideUnderANameOfItsOwn) {
    const test::TempFolder folder;
    const fs::path file = folder / "kept";
    ASSERT_TRUE(lq::saved::replace(file, "[older]", {.keepPrevious = true}));
    ASSERT_TRUE(lq::saved::replace(file, "[newer]", {.keepPrevious = true}));
    EXPECT_EQ(test::readFile(lq::saved::previousOf(file)), "[older]");
    {
        Reading reading;
        EXPECT_EQ(lq::saved::read(file, reading.reader()), Outcome::Read);
        EXPECT_THAT(reading.given, ElementsAre("[newer]"));
    }
    // Cut short, emptied, garbage: each is kept, none over another, and the good copy before it is read.
    const Told told;
    for (const std::string damage : {"[new", "", "\x8F\x01"}) {
        test::writeFile(file, damage);
        Reading reading;
        EXPECT_EQ(lq::saved::read(file, reading.reader()), Outcome::Recovered) << damage;
        EXPECT_THAT(reading.given, ElementsAre(damage, "[older]"));
        EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_THAT(told.told, ElementsAre("kept.damaged 1 0", "kept.damaged-2 1 0", "kept.damaged-3 1 0"));
    EXPECT_EQ(test::readFile(folder / "kept.damaged"), "[new");
    EXPECT_EQ(test::readFile(folder / "kept.damaged-3"), "\x8F\x01");

    // Ended before it saved again: the copy is read in silence. A file that was never there, or that the reader
    // removed, is an empty start.
    Reading afterKill;
    EXPECT_EQ(lq::saved::read(file, afterKill.reader()), Outcome::Missing);
    EXPECT_THAT(afterKill.given, ElementsAre("[older]"));
    Reading removed;
    EXPECT_EQ(lq::saved::read(folder / "removed", removed.reader()), Outcome::Missing);
    EXPECT_TRUE(removed.given.empty());

    // With no good copy before it, what it held is lost, and said so. A save without a previous copy keeps none.
    ASSERT_TRUE(lq::saved::replace(folder / "alone", "[a]"));
    ASSERT_TRUE(lq::saved::replace(folder / "alone", "[b"));
    EXPECT_FALSE(fs::exists(lq::saved::previousOf(folder / "alone")));
    Reading alone;
    EXPECT_EQ(lq::saved::read(folder / "alone", alone.reader()), Outcome::Lost);
    EXPECT_EQ(told.told.back(), "alone.damaged 2 0");
    EXPECT_EQ(test::readFile(folder / "alone.damaged"), "[b");

    // A database's log goes with it, and no set-aside file stops a new one from being saved and read.
    test::writeFile(folder / "store", "x");
    test::writeFile(folder / "store-wal", "log");
    test::writeFile(folder / "store.damaged", "first");
    EXPECT_EQ(lq::saved::setAside(folder / "store", {"-wal"}), folder / "store.damaged-2");
    EXPECT_EQ(test::readFile(folder / "store.damaged-2-wal"), "log");
    EXPECT_EQ(test::readFile(folder / "store.damaged"), "first");
    EXPECT_FALSE(fs::exists(folder / "store-wal"));
}

TEST(SavedFiles, LeaveAFileThatTheSystemWillNotGiveAsItIsAndWriteNothingOverIt) {
    const test::TempFolder folder;
    fs::permissions(folder.path(), fs::perms::all);
    for (const char* name : {"closed", "folder"}) {
        const fs::path file = folder / name;
        const bool isFolder = std::string_view(name) == "folder";
        if (isFolder) {
            fs::create_directories(file / "inside");
            ASSERT_TRUE(lq::saved::replace(lq::saved::previousOf(file), "[older]"));
        } else {
            ASSERT_TRUE(lq::saved::replace(file, "[older]", {.keepPrevious = true}));
            ASSERT_TRUE(lq::saved::replace(file, "[kept]", {.keepPrevious = true}));
            fs::permissions(file, fs::perms::none);
        }
        const int expected = isFolder ? EISDIR : EACCES;
        EXPECT_TRUE(asAnotherUser([&] {
            const Told told;
            Reading reading;
            const bool unreadable = lq::saved::read(file, reading.reader()) == Outcome::Unreadable &&
                                    lq::saved::read(file, reading.reader()) == Outcome::Unreadable;
            const bool refused = !lq::saved::replace(file, "[other]") && errno == expected;
            // Told once, with the system's reason; its previous copy serves meanwhile.
            return unreadable && refused &&
                   told.told == std::vector{file.filename().string() + " 3 " + std::to_string(expected)} &&
                   reading.given == std::vector<std::string>{"[older]", "[older]"};
        })) << name;
        EXPECT_TRUE(isFolder ? fs::is_directory(file / "inside") : test::readFile(file) == "[kept]") << name;
        EXPECT_FALSE(fs::exists(folder / (std::string(name) + ".damaged"))) << name;
    }
    // Once it can be read, it is read and saved as before.
    fs::permissions(folder / "closed", fs::perms::owner_read | fs::perms::owner_write);
    Reading reading;
    EXPECT_EQ(lq::saved::read(folder / "closed", reading.reader()), Outcome::Read);
    EXPECT_TRUE(lq::saved::replace(folder / "closed", "[other]", {.keepPrevious = true}));
    EXPECT_EQ(test::readFile(lq::saved::previousOf(folder / "closed")), "[kept]");
}

TEST(SavedFiles, KeepTheModeOfTheFileTheyReplace) {
    const test::TempFolder folder;
    const auto modeOf = [](const fs::path& file) {
        struct stat status {};
        stat(file.c_str(), &status);
        return status.st_mode & 0777;
    };
    ASSERT_TRUE(lq::saved::replace(folder / "secret", "s", {.ownerOnly = true}));
    EXPECT_EQ(modeOf(folder / "secret"), 0600U);
    test::writeFile(folder / "shared", "a");
    fs::permissions(folder / "shared", fs::perms(0640));
    ASSERT_TRUE(lq::saved::replace(folder / "shared", "b"));
    EXPECT_EQ(modeOf(folder / "shared"), 0640U);
    EXPECT_EQ(test::readFile(folder / "shared"), "b");
}
