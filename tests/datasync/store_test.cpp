#include "store/file_writer.h"
#include "store/files.h"
#include "store/setting_store.h"
#include "store/text_encoding.h"
#include "support/comma_locale.h"

#include <gmock/gmock.h>

#include <cmath>
#include <csignal>
#include <future>
#include <set>
#include <thread>

#include <sys/wait.h>

using namespace datasync;
namespace fs = std::filesystem;

TEST(TextEncoding, WritesUrlSafeBase64AndReadsBothAlphabets) {
    for (auto [bytes, encoded] : {std::pair{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"\xFB\xFF", "-_8="}}) {
        EXPECT_EQ(encodeBase64(bytes), encoded);
        EXPECT_EQ(decodeBase64(encoded), bytes);
    }
    EXPECT_EQ(decodeBase64("+/8="), "\xFB\xFF");
    EXPECT_EQ(decodeBase64("YW Jj"), "a");
    EXPECT_EQ(encodeBase64Text(""), std::nullopt);
    EXPECT_EQ(decodeBase64Text("!"), std::nullopt);
}

TEST(TextEncoding, ScramblesTextsLongerThanTheKeyAndEqualToIt) {
    EXPECT_EQ(scrambleText("abab", "ab"), "AAAAAA==");
    EXPECT_EQ(unscrambleText("AAAAAA==", "ab"), "abab");
}

TEST(SettingStore, WritesEveryTypeInTheFileFormatWhateverTheLocale) {
    const test::CommaLocale locale;
    const test::TempFolder folder;
    const std::string rest = R"("deleted":false,"dirty":false,"meta":[],"revision":1234,"serverChanged":"")";
    const std::string file = R"({"g":{"list":{"changed":"","data":{"00000_z_y":"1","00001_a":"2"},)" + rest +
                             R"(,"type":5},"map":{"changed":"2024-03-05T17:04:09Z","data":{"k":"v"},)" + rest +
                             R"(},"number":{"changed":"","data":0.25,)" + rest + "}}}";
    SettingStore store;
    ASSERT_TRUE(store.load(folder.write("in.json", file)));
    EXPECT_EQ(store.getSetting("g", "list")->list, (Pairs{{"z_y", "1"}, {"a", "2"}}));
    EXPECT_EQ(store.getSetting("g", "number")->number, 0.25);

    store.addTextSetting("g", "only declared", "default");
    ASSERT_TRUE(store.save(folder / "out.json"));
    EXPECT_EQ(test::readFile(folder / "out.json"), file);
    EXPECT_EQ(fs::status(folder / "out.json").permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // Written later, the file holds the store as it stood when asked.
    bool saved = false;
    store.saveLater(folder / "later.json", [&](bool written) { saved = written; });
    store.setNumber("g", "number", 0.5);
    FileWriter::instance().finish();
    EXPECT_TRUE(saved);
    EXPECT_EQ(test::readFile(folder / "later.json"), file);
    EXPECT_EQ(fs::status(folder / "later.json").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SettingStore, FollowsTheTypedRules) {
    SettingStore store;
    EXPECT_FALSE(store.setText("g", "n", "x"));
    EXPECT_TRUE(store.addNumberSetting("g", "n", 0));
    EXPECT_FALSE(store.addTextSetting("g", "n", ""));
    EXPECT_FALSE(store.setNumber("g", "n", NAN));
    EXPECT_TRUE(store.setNumber("g", "n", 7));
    EXPECT_FALSE(store.deleteTextSetting("g", "n"));
    EXPECT_TRUE(store.deleteNumberSetting("g", "n"));
    EXPECT_FALSE(store.setNumber("g", "n", 8));
    EXPECT_THAT(store.getGroup("g")->liveNames(), testing::IsEmpty());

    EXPECT_TRUE(store.addNumberSetting("g", "n", 0));
    EXPECT_EQ(store.getSetting("g", "n")->number, 7);
    EXPECT_THAT(store.getGroup("g")->liveNames(), testing::ElementsAre("n"));
}

TEST(SettingStore, TakesNothingFromADamagedFileAndKeepsItAside) {
    const std::string sound = R"({"a":{"n":{"changed":"","data":"new","dirty":false,"revision":0}})";
    for (const std::string& damaged : {sound + R"(,"b":{"n":{"chan)", sound + R"(,"b":{"n":{"changed":""}}})",
                                       sound + R"(,"b":1e999})", std::string("[]"), std::string(100'000, '[')}) {
        const test::TempFolder folder;
        SettingStore store;
        store.addTextSetting("a", "n", "old");
        EXPECT_FALSE(store.load(folder.write("store.json", damaged)));
        EXPECT_EQ(store.getSetting("a", "n")->text, "old");
        ASSERT_TRUE(store.save(folder / "store.json"));
        EXPECT_EQ(test::readFile(folder / "store.json.damaged"), damaged);
    }
}

namespace {

/// What the store reported while it lived.
struct ToldTroubles {
    ToldTroubles() {
        setFileTroubleReporter([this](const fs::path& file, FileTrouble trouble, int error) {
            told.push_back({file.filename().string(), trouble, error});
        });
    }
    ~ToldTroubles() { setFileTroubleReporter(nullptr); }
    struct Trouble {
        std::string name;
        FileTrouble trouble;
        int error;
        bool operator==(const Trouble&) const = default;
    };
    std::vector<Trouble> told;
};

std::string storeHolding(const std::string& text) {
    return R"({"g":{"n":{"changed":"","data":")" + text + R"(","dirty":false,"revision":0}}})";
}

} // namespace

TEST(SettingStore, ReadsThePreviousGoodCopyOfAFileThatADiskDamaged) {
    // Cut short, emptied, garbage.
    for (const std::string& damage : {storeHolding("newer").substr(0, 20), std::string(), std::string("\x8F\x01gar")}) {
        const test::TempFolder folder;
        const fs::path file = folder / "settings_.json";
        SettingStore saving;
        ASSERT_TRUE(saving.load(folder.write("settings_.json", storeHolding("older"))));
        ASSERT_TRUE(saving.save(file));
        const std::string older = test::readFile(file);
        saving.setText("g", "n", "newer");
        ASSERT_TRUE(saving.save(file));
        const std::string newer = test::readFile(file);
        ASSERT_NE(older, newer);
        // A peer reads the file as it always has; the copy beside it is the one before.
        EXPECT_EQ(test::readFile(folder / "settings_.json.previous"), older);

        test::writeFile(file, damage);
        const ToldTroubles troubles;
        SettingStore loaded;
        EXPECT_TRUE(loaded.load(file));
        EXPECT_EQ(loaded.getSetting("g", "n")->text, "older");
        EXPECT_EQ(troubles.told,
                  (std::vector<ToldTroubles::Trouble>{{"settings_.json.damaged", FileTrouble::Recovered, 0}}));
        EXPECT_EQ(test::readFile(folder / "settings_.json.damaged"), damage);

        // Killed before it saved again: the next start finds only the copy, and reads it in silence.
        SettingStore afterKill;
        EXPECT_TRUE(afterKill.load(file));
        EXPECT_EQ(afterKill.getSetting("g", "n")->text, "older");
        ASSERT_TRUE(loaded.save(file));
        EXPECT_EQ(test::readFile(file), older);
        EXPECT_EQ(troubles.told.size(), 1U);
    }
}

TEST(SettingStore, SaysWhatIsLostWhenNoGoodCopyIsLeft) {
    const test::TempFolder folder;
    const fs::path file = folder.write("bm_book.json", "{\"g\":");
    test::writeFile(folder / "bm_book.json.previous", "");
    const ToldTroubles troubles;
    SettingStore store;
    EXPECT_FALSE(store.load(file));
    EXPECT_EQ(troubles.told, (std::vector<ToldTroubles::Trouble>{{"bm_book.json.damaged", FileTrouble::Lost, 0}}));
    EXPECT_TRUE(SettingStore().load(folder / "missing.json"));
    EXPECT_EQ(troubles.told.size(), 1U);
    // One that the reader removed stays removed, whatever copy is left beside it.
    test::writeFile(folder / "removed.json.previous", storeHolding("old"));
    SettingStore removed;
    EXPECT_TRUE(removed.load(folder / "removed.json"));
    EXPECT_FALSE(removed.getSetting("g", "n"));
}

TEST(SettingStore, LeavesAFileThatTheSystemWillNotReadWhereItIsAndDoesNotWriteOverIt) {
    const test::TempFolder folder;
    fs::permissions(folder.path(), fs::perms::all);
    const std::string held = storeHolding("kept");
    const fs::path file = folder.write("dataSync_.json", held);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // Root reads every file, so the store runs as another user, to whom the folder is open but the file is not.
    const pid_t child = fork();
    if (child == 0) {
        const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        ToldTroubles troubles;
        SettingStore store;
        const bool loaded = store.load(file);
        store.addTextSetting("g", "other", "x");
        const bool toldOnce =
            troubles.told == std::vector<ToldTroubles::Trouble>{{"dataSync_.json", FileTrouble::Unreadable, EACCES}};
        _exit(dropped && !loaded && toldOnce && !store.save(file) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::readFile(file), held);
    EXPECT_FALSE(fs::exists(folder / "dataSync_.json.damaged"));
    // The file that can be read again is read, and written, as before.
    SettingStore store;
    EXPECT_TRUE(store.load(file));
    EXPECT_EQ(store.getSetting("g", "n")->text, "kept");
    EXPECT_TRUE(store.save(file));
}

TEST(SettingStore, IsReadableAfterEveryKillDuringASave) {
    const test::TempFolder folder;
    const fs::path file = folder / "store.json";
    SettingStore store;
    store.addTextSetting("g", "n", "");
    store.setText("g", "n", std::string(50'000, 'x'));
    ASSERT_TRUE(store.save(file));
    for (int kills = 0; kills < 200; ++kills) {
        const pid_t writer = fork();
        while (writer == 0)
            store.save(file);
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 23 * kills));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        ASSERT_TRUE(SettingStore().load(file)) << "after kill " << kills;
    }
}

TEST(FileWriter, WritesAFileInTheOrderAskedAndOnlyTheNewestOfThoseThatWait) {
    const test::TempFolder folder;
    const fs::path file = folder / "store.json";
    FileWriter writer;
    std::mutex mutex;
    std::vector<std::string> made;
    std::vector<std::pair<std::string, bool>> told;
    /// Keeps a write in progress until it is opened.
    struct Gate {
        std::promise<void> started, opened;
    };
    const auto later = [&](std::string bytes, Gate* gate = nullptr) {
        writer.replaceLater(
            file,
            [&, bytes, gate] {
                if (gate) {
                    gate->started.set_value();
                    gate->opened.get_future().wait();
                }
                const std::scoped_lock lock(mutex);
                made.push_back(bytes);
                return bytes;
            },
            Durability::Precious,
            [&, bytes](bool written) {
                const std::scoped_lock lock(mutex);
                told.emplace_back(bytes, written);
            });
    };

    // While the first is written, each of the next three takes the place of the one before.
    Gate first;
    later("first", &first);
    first.started.get_future().wait();
    for (const char* bytes : {"second", "third", "fourth"})
        later(bytes);
    first.opened.set_value();
    writer.finish();
    EXPECT_EQ(test::readFile(file), "fourth");
    EXPECT_THAT(made, testing::ElementsAre("first", "fourth"));
    EXPECT_THAT(told, testing::ElementsAre(testing::Pair("first", true), testing::Pair("second", true),
                                           testing::Pair("third", true), testing::Pair("fourth", true)));

    // A write made at once comes after the one in progress, and takes the place of the one that waits.
    Gate fifth;
    later("fifth", &fifth);
    fifth.started.get_future().wait();
    later("sixth");
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fifth.opened.set_value();
    });
    EXPECT_TRUE(writer.replaceNow(file, "now", Durability::Precious));
    opener.join();
    writer.finish();
    EXPECT_EQ(test::readFile(file), "now");
    EXPECT_EQ(made.back(), "fifth");
    EXPECT_THAT(told, testing::Contains(testing::Pair("sixth", true)));

    bool failed = false;
    writer.replaceLater(
        folder / "missing" / "store.json", [] { return std::string("x"); }, Durability::Precious,
        [&](bool written) { failed = !written; });
    writer.finish();
    EXPECT_TRUE(failed);
}

TEST(FileWriter, TellsAWriteThatThrowsItFailedAndWritesOn) {
    const test::TempFolder folder;
    FileWriter writer;
    std::vector<std::pair<std::string, bool>> told;
    const auto later = [&](const std::string& name, FileWriter::Bytes bytes, bool throwsWhenTold = false) {
        writer.replaceLater(folder / name, std::move(bytes), Durability::Precious, [&, name, throwsWhenTold](bool ok) {
            told.emplace_back(name, ok);
            if (throwsWhenTold)
                throw std::bad_alloc();
        });
    };
    // As when memory runs out while the store's text is made, and while a caller is told.
    later("unmade.json", []() -> std::string { throw std::bad_alloc(); });
    writer.finish();
    later(
        "told.json", [] { return std::string("told"); }, true);
    writer.finish();
    later("after.json", [] { return std::string("after"); });
    writer.finish();
    EXPECT_THAT(told, testing::ElementsAre(testing::Pair("unmade.json", false), testing::Pair("told.json", true),
                                           testing::Pair("after.json", true)));
    EXPECT_FALSE(fs::exists(folder / "unmade.json"));
    EXPECT_FALSE(fs::exists(folder / "unmade.json.tmp"));
    EXPECT_EQ(test::readFile(folder / "after.json"), "after");
}

TEST(FileWriter, AWriteWhoseThreadCannotStartIsToldSoAndTheNextOneStartsItAgain) {
    const test::TempFolder folder;
    folder.write("settings.json", "before");
    int starts = 0;
    FileWriter writer([&starts](std::function<void()> body) {
        if (++starts == 1)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        if (starts == 2)
            throw std::bad_alloc();
        return std::thread(std::move(body));
    });
    std::vector<bool> told;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id toldOn;
    for (const std::string bytes : {"first", "second", "third"}) {
        writer.replaceLater(
            folder / "settings.json", [bytes] { return bytes; }, Durability::Precious,
            [&](bool written) {
                told.push_back(written);
                toldOn = std::this_thread::get_id();
            });
        if (bytes != "third") {
            // Told at once on the caller's thread, and the file as it was.
            EXPECT_EQ(toldOn, caller);
            writer.finish();
            EXPECT_EQ(test::readFile(folder / "settings.json"), "before");
        }
    }
    writer.finish();
    EXPECT_THAT(told, testing::ElementsAre(false, false, true));
    EXPECT_NE(toldOn, caller);
    EXPECT_EQ(test::readFile(folder / "settings.json"), "third");
    EXPECT_EQ(starts, 3);
    EXPECT_TRUE(writer.replaceNow(folder / "settings.json", "now", Durability::Precious));
    EXPECT_EQ(test::readFile(folder / "settings.json"), "now");
}

TEST(FileWriter, TakesTwoSpellingsOfAPathForOneFileAndWritesThemInTurn) {
    const test::TempFolder folder;
    fs::create_directories(folder / "dir" / "sub");
    fs::create_directory_symlink(folder / "dir" / "sub", folder / "link");
    const fs::path file = folder / "dir" / "sub" / "f.json";
    for (const fs::path& other : {folder / "dir" / "sub" / ".." / "sub" / "f.json", folder / "link" / "f.json"}) {
        FileWriter writer;
        std::promise<void> started, opened;
        bool laterWritten = false;
        writer.replaceLater(
            file,
            [&] {
                started.set_value();
                opened.get_future().wait();
                return std::string("later");
            },
            Durability::Precious, [&](bool written) { laterWritten = written; });
        started.get_future().wait();
        // Under the other spelling, the write made at once still waits for the one in progress.
        auto now =
            std::async(std::launch::async, [&] { return writer.replaceNow(other, "now", Durability::Precious); });
        EXPECT_EQ(now.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout) << other;
        opened.set_value();
        EXPECT_TRUE(now.get()) << other;
        writer.finish();
        EXPECT_TRUE(laterWritten) << other;
        EXPECT_EQ(test::readFile(file), "now") << other;
    }
}

TEST(FileForId, GivesEveryIdAFileOfItsOwnAndKeepsTheNamesOfIdsWithoutPercent) {
    const test::TempFolder folder;
    const std::string longId(300, 'x');
    // The names that files of these ids have on readers' disks.
    const std::vector<std::pair<std::string, std::string>> unchanged{
        {"book", "bm_book.json"},
        {"a/b", "bm_a%2Fb.json"},
        {std::string("a\0b", 3), "bm_a%00b.json"},
        {"\xFF\xFE caf\xC3", "bm_\xFF\xFE caf\xC3.json"},
        {"..", "bm_...json"},
        {longId, "bm_" + std::string(200, 'x') + "16685238068934366549.json"},
    };
    const std::vector<std::string> withPercent{
        "a%2Fb", "a%2fb", "a%00b", "%", "%25", "a%b", "a%25b", "%" + longId, longId.substr(1) + "%"};
    std::vector<std::string> ids;
    for (const auto& [id, name] : unchanged) {
        EXPECT_EQ(fileForId(folder.path(), "bm_", id, ".json"), folder / name) << id;
        EXPECT_FALSE(earlierFileForId(folder.path(), "bm_", id, ".json")) << id;
        ids.push_back(id);
    }
    ids.insert(ids.end(), withPercent.begin(), withPercent.end());

    std::set<fs::path> files;
    for (const std::string& id : ids) {
        const fs::path file = fileForId(folder.path(), "bm_", id, ".json");
        EXPECT_EQ(file.parent_path(), folder.path()) << id;
        EXPECT_LE(file.filename().native().size(), 230U) << id;
        files.insert(file);
        ASSERT_TRUE(replaceFile(file, id, Durability::Derived)) << id;
    }
    EXPECT_EQ(files.size(), ids.size());
    for (const std::string& id : ids)
        EXPECT_EQ(readFile(fileForId(folder.path(), "bm_", id, ".json")), id);

    // Where an id with "%" finds its file as it was before.
    for (const auto& [id, earlier] : {std::pair{"a%2Fb", "bm_a%2Fb.json"}, {"a%25b", "bm_a%25b.json"}})
        EXPECT_EQ(earlierFileForId(folder.path(), "bm_", id, ".json"), folder / "earlier" / earlier) << id;
}
