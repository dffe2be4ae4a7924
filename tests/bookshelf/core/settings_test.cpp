#include "core/deployment.h"
#include "core/setting_cipher.h"
#include "core/settings_file.h"
#include "support/folders.h"

#include <gmock/gmock.h>

#include <sys/resource.h>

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
