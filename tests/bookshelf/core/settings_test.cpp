#include "core/deployment.h"
#include "core/files.h"
#include "core/setting_cipher.h"
#include "core/settings_file.h"
#include "local/user_settings.h"
#include "support/folders.h"

#include <gmock/gmock.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qts;
namespace fs = std::filesystem;

TEST(SettingsFile, KeepsValuesAndHidesPasswords) {
    const test::TempFolder folder;
    const fs::path file = folder / "settings.xml";
    SettingsGroup saved("root");
    saved.setValue("text", "a < b & c\nd");
    saved.getGroup("library")->getSetting("password")->setEncryptedValue("open sesame", bs::Deployment::cipherKey());
    ASSERT_TRUE(SaveVisitor().save(&saved, file.c_str()));
    EXPECT_THAT(test::readFile(file), testing::Not(testing::HasSubstr("sesame")));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    SettingsGroup loaded;
    ASSERT_TRUE(loadSettings(&loaded, file.c_str()));
    EXPECT_EQ(loaded.getValue("text"), "a < b & c\nd");
    EXPECT_EQ(loaded.getGroup("library")->getSetting("password")->decryptedValue(bs::Deployment::cipherKey()),
              "open sesame");
    EXPECT_FALSE(loadSettings(&loaded, (folder / "missing.xml").c_str()));
}

TEST(SettingsFile, TheNextUserGetsTheCommonFileAndNothingOfTheLast) {
    const test::TempFolder folder;
    bs::commonSettingsFile() =
        folder.write("common.xml", R"(<SettingsGroup><Setting name="shared">1</Setting></SettingsGroup>)").c_str();
    bs::userSettingsFile() =
        folder.write("ann.xml", R"(<SettingsGroup><Setting name="user">ann</Setting></SettingsGroup>)").c_str();
    SettingsGroup root;
    ASSERT_TRUE(loadSettings(&root));
    EXPECT_EQ(root.getValue("user"), "ann");

    bs::userSettingsFile() = (folder / "bob.xml").c_str();
    ASSERT_TRUE(loadSettings(&root));
    EXPECT_FALSE(root.hasSetting("user"));
    EXPECT_TRUE(root.getBoolValue("shared", false));
}

/// The troubles with saved files that the library reports while it lives: each file's name and what became of it.
struct ToldTroubles {
    ToldTroubles() {
        setFileTroubleReporter([this](const QString& path, lq::saved::Trouble trouble, int error) {
            told.push_back(fs::path(path.toStdString()).filename().string() + " " + std::to_string(int(trouble)) + " " +
                           std::to_string(error));
        });
    }
    ~ToldTroubles() { setFileTroubleReporter(nullptr); }
    std::vector<std::string> told;
};

bs::Content::Magazine magazine(const QString& id) {
    bs::Content::Magazine magazine;
    magazine.id = id;
    magazine.contentProviderId = "news";
    magazine.user = "ann";
    return magazine;
}

/// Two libraries' sign-ins and two subscriptions, saved as the program saves them, then a change saved after them.
void saveTwoSignIns(const fs::path& folder) {
    bs::UserSettings settings;
    settings.load(folder.c_str(), "");
    settings.remember("first", {"ann", "first secret"});
    settings.remember("second", {"ann", "second secret"});
    settings.setAutoSubscription(magazine("daily"), bs::AutoSubscription::Forced);
    settings.setAutoSubscription(magazine("weekly"), bs::AutoSubscription::Suggested);
    ASSERT_TRUE(settings.save());
    settings.remember("first", {"ann", "first secret, changed"});
    ASSERT_TRUE(settings.save());
}

TEST(SettingsFile, ADamagedFileIsSetAsideAndEverySignInReadFromItsPreviousCopy) {
    for (const std::string damage : {"cut in half", "emptied", "garbage"}) {
        const test::TempFolder folder;
        saveTwoSignIns(folder.path());
        const fs::path file = folder / "settings.xml";
        const std::string whole = test::readFile(file);
        const std::string damaged = damage == "cut in half" ? whole.substr(0, whole.size() / 2)
                                    : damage == "emptied"   ? std::string()
                                                            : std::string(2048, '\x8F');
        test::writeFile(file, damaged);
        const ToldTroubles troubles;
        bs::UserSettings settings;
        settings.load(folder.path().c_str(), "");
        // What the damaged file still held is the newest; the copy before the last change gives the rest.
        const auto first = settings.credentials("first");
        ASSERT_TRUE(first) << damage;
        EXPECT_EQ(first->password, damage == "cut in half" ? "first secret, changed" : "first secret") << damage;
        const auto second = settings.credentials("second");
        ASSERT_TRUE(second) << damage;
        EXPECT_EQ(second->password, "second secret") << damage;
        EXPECT_EQ(settings.autoSubscription(magazine("daily")), bs::AutoSubscription::Forced) << damage;
        EXPECT_EQ(settings.autoSubscription(magazine("weekly")), bs::AutoSubscription::Suggested) << damage;
        EXPECT_THAT(troubles.told, testing::ElementsAre("settings.xml.damaged 1 0")) << damage;
        EXPECT_EQ(test::readFile(folder / "settings.xml.damaged"), damaged) << damage;
        // Saved again, the file holds it all, and the next start reads it in silence.
        ASSERT_TRUE(settings.save()) << damage;
        bs::UserSettings again;
        again.load(folder.path().c_str(), "");
        EXPECT_TRUE(again.credentials("second")) << damage;
        EXPECT_EQ(troubles.told.size(), 1U) << damage;
    }
}

TEST(SettingsFile, AFileThatTheSystemWillNotGiveIsToldAndNotWrittenOver) {
    for (const char* kind : {"closed", "folder"}) {
        const test::TempFolder folder;
        fs::permissions(folder.path(), fs::perms::all);
        saveTwoSignIns(folder.path());
        const fs::path file = folder / "settings.xml";
        const std::string whole = test::readFile(file);
        if (std::string_view(kind) == "folder") {
            fs::remove(file);
            fs::create_directory(file);
        } else {
            fs::permissions(file, fs::perms::none);
        }
        // Root reads every file, so the library runs as a user who cannot override a file's mode, to whom the copy
        // before the last change belongs.
        ASSERT_EQ(chown((folder / "settings.xml.previous").c_str(), 65534, 65534), 0);
        const pid_t child = fork();
        if (child == 0) {
            const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
            const ToldTroubles troubles;
            bs::UserSettings settings;
            settings.load(QString::fromStdString(folder.path().string()), "");
            // The copy before the last change serves meanwhile, and nothing is saved over the file.
            const auto second = settings.credentials("second");
            const bool told = troubles.told.size() == 1 && troubles.told[0].starts_with("settings.xml 3 ");
            _exit(dropped && told && second && second->password == "second secret" && !settings.save() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kind;
        if (std::string_view(kind) == "closed") {
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(test::readFile(file), whole);
        }
        EXPECT_FALSE(fs::exists(folder / "settings.xml.damaged")) << kind;
    }
}

TEST(SettingsFile, AKillDuringASaveLeavesTheOldFile) {
    const test::TempFolder folder;
    const fs::path file = folder.write("settings.xml", "old");
    const auto saveUntilKilled = [&] {
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        SettingsGroup root;
        root.setValue("long", QString(100'000, 'x'));
        SaveVisitor().save(&root, file.c_str());
    };
    EXPECT_EXIT(saveUntilKilled(), testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(test::readFile(file), "old");
}

TEST(SettingCipher, ReadsTheStoredFormatAndNoticesDamage) {
    // Salt 0, the checksum 906E and "123456789", chained under the key 0.
    EXPECT_EQ(SettingCipher(0).decrypt(QByteArray::fromHex("03020090fecffdcefacff9cef6cf")), "123456789");

    for (const auto integrity : {SettingCipher::Integrity::Checksum, SettingCipher::Integrity::Hash}) {
        SettingCipher cipher(0x0102030405060708);
        cipher.integrity = integrity;
        for (const QString& text : {QString("pässword"), QString(500, 'x')})
            EXPECT_EQ(cipher.decryptText(cipher.encryptText(text)), text);
        QByteArray damaged = cipher.encrypt(QByteArray("password"));
        damaged.back() = static_cast<char>(~damaged.back());
        EXPECT_EQ(cipher.decrypt(damaged), "");
        EXPECT_EQ(cipher.lastError(), SettingCipher::Error::IntegrityFailed);
    }
}

TEST(SettingCipher, TakesTextsAndBytesAndGivesEitherForm) {
    SettingCipher cipher(0x0102030405060708);
    const QString text = "pässword";
    const QByteArray bytes = text.toUtf8();
    EXPECT_EQ(cipher.decrypt(cipher.encrypt(text)), bytes);
    EXPECT_EQ(cipher.decryptText(cipher.encrypt(bytes)), text);
    EXPECT_EQ(cipher.decrypt(cipher.encryptText(bytes)), bytes);
    EXPECT_EQ(cipher.decryptText(cipher.encryptText(text)), text);
    // The Base64 form is read as Base64, the byte form as bytes.
    EXPECT_EQ(cipher.decrypt(QString::fromLatin1(cipher.encrypt(text).toBase64())), bytes);
    EXPECT_EQ(cipher.decrypt(cipher.encryptText(text).toLatin1()), "");

    const QByteArray withZero("ab\0cd", 5);
    EXPECT_EQ(cipher.decrypt(cipher.encrypt(withZero)), withZero);
    EXPECT_EQ(cipher.decryptText(cipher.encrypt(withZero)), "ab");
    EXPECT_EQ(cipher.decryptText(cipher.encryptText(withZero)), "ab");
}

TEST(SettingsGroup, FindsAKeyExactlyAndTheFirstOfTwins) {
    SettingsGroup group;
    group.settings = {QSharedPointer<Setting>::create("key", "first"),
                      QSharedPointer<Setting>::create("key", "second")};
    Setting* found = nullptr;
    ASSERT_TRUE(group.findSetting("key", found));
    EXPECT_EQ(found->value, "first");
    EXPECT_FALSE(group.findSetting("Key", found));
    EXPECT_EQ(found->value, "first");
}

} // namespace
