#include "datasync/client_fixture.h"
#include "support/small_disk.h"

using namespace testing;

namespace {

class ReaderSettings : public test::ClientFixture {};
class Lexicons : public test::ClientFixture {};

std::string entriesOf(const char* lexicon) {
    std::string entries;
    for (int index = 0; index < datasync_lq_lexicons_getEntryCount(lexicon); ++index)
        entries += datasync_lq_lexicons_getWordAt(lexicon, index) + std::string("=") +
                   datasync_lq_lexicons_getReplacementAt(lexicon, index) + ";";
    return entries;
}

} // namespace

TEST_F(ReaderSettings, AcceptOnlyAllowedValues) {
    EXPECT_EQ(datasync_lq_settings_getTextSizeCount(), 50);
    EXPECT_EQ(datasync_lq_settings_getTextSizeAt(50), -999);
    EXPECT_STREQ(datasync_lq_settings_getFontAt(-1), "INDEX NOT FOUND");
    EXPECT_FALSE(datasync_lq_settings_setTextSize(131));
    EXPECT_FALSE(datasync_lq_settings_setFont("arial"));
    EXPECT_FALSE(datasync_lq_settings_setFont(nullptr));
    EXPECT_FALSE(datasync_lq_settings_setTextColor(-1));
    EXPECT_FALSE(datasync_lq_settings_setTextColor(0x1000000));
    EXPECT_FALSE(exists(device->folder / "settings.json"));
}

TEST_F(ReaderSettings, EachResetRemovesItsOwnKeys) {
    datasync_lq_settings_setFont("Arial");
    datasync_lq_settings_setSkipPage(true);
    datasync_lq_settings_setMathLanguage("sv");
    datasync_lq_settings_resetTextSettings();
    start();
    EXPECT_STREQ(datasync_lq_settings_getFont(), "");
    EXPECT_TRUE(datasync_lq_settings_getSkipPage());
    datasync_lq_settings_resetAudioSettings();
    EXPECT_FALSE(datasync_lq_settings_getSkipPage());
    EXPECT_STREQ(datasync_lq_settings_getMathLanguage(), "sv");
}

TEST_F(ReaderSettings, ABatchOfChangesIsWrittenOnceAtItsEnd) {
    datasync_lq_settings_beginChanges();
    datasync_lq_settings_setMargin(20);
    EXPECT_EQ(datasync_lq_settings_getMargin(), 20);
    EXPECT_FALSE(exists(device->folder / "settings.json"));
    datasync_lq_settings_endChanges();
    start();
    EXPECT_EQ(datasync_lq_settings_getMargin(), 20);
}

TEST_F(ReaderSettings, AChangeDuringAnExchangeSurvivesAndIsSentNextTime) {
    datasync_lq_settings_setTextSize(200);
    datasync_lq_settings_sync("");
    datasync_lq_settings_setTextSize(300);
    service().answerAll();
    EXPECT_EQ(datasync_lq_settings_getTextSize(), 300);
    start();
    start("second");
    EXPECT_EQ(datasync_lq_settings_getTextSize(), 300);
}

std::vector<bool> writesTold;

TEST_F(ReaderSettings, AChangeThatAFullDiskKeptFromTheFileIsWrittenOnceThereIsRoom) {
    const test::SmallDisk disk(folder / "small", 256 << 10);
    if (!disk.available())
        GTEST_SKIP() << "No right to mount a file system";
    start("small");
    writesTold.clear();
    datasync_lq_settings_setSaveCallback([](bool saved) { writesTold.push_back(saved); });
    ASSERT_TRUE(datasync_lq_settings_setTextSize(135));
    disk.fill();
    ASSERT_TRUE(datasync_lq_settings_setTextSize(130));
    EXPECT_EQ(datasync_lq_settings_getTextSize(), 130);
    EXPECT_THAT(writesTold, ElementsAre(true, false));
    // Nor does a sync, or a book's close, drop the write that failed.
    datasync_lq_settings_sync("");
    EXPECT_FALSE(datasync_lq_settings_saveOwed());

    disk.makeRoom();
    EXPECT_TRUE(datasync_lq_settings_saveOwed());
    EXPECT_EQ(writesTold.back(), true);
    datasync_lq_settings_setSaveCallback(nullptr);
    start("small");
    EXPECT_EQ(datasync_lq_settings_getTextSize(), 130);
}

TEST_F(Lexicons, KeepTheirEntriesInTheReadersOrder) {
    for (auto [word, replacement] : {std::pair{"Dr", "drive"}, {"ü?>", ""}, {"St", "saint"}, {"Dr", "doctor"}})
        EXPECT_TRUE(datasync_lq_lexicons_addWord("Names", word, replacement));
    EXPECT_TRUE(datasync_lq_lexicons_moveEntry("Names", 0, 2));
    EXPECT_FALSE(datasync_lq_lexicons_moveEntry("Names", 0, 3));
    EXPECT_FALSE(datasync_lq_lexicons_add("Names"));
    datasync_lq_lexicons_sync();
    service().answerAll();
    EXPECT_EQ(entriesOf("Names"), "ü?>=;St=saint;Dr=doctor;");

    datasync_lq_lexicons_deleteEntryAt("Names", 1);
    datasync_lq_lexicons_sync();
    service().answerAll();
    EXPECT_EQ(entriesOf("Names"), "ü?>=;Dr=doctor;");
}

TEST_F(Lexicons, ADeletedOneStaysGoneAndIsNoLongerSelected) {
    datasync_lq_lexicons_add("Names");
    datasync_lq_settings_setSelectedLexicon("Names");
    EXPECT_STREQ(datasync_lq_settings_getSelectedLexicon(), "Names");
    datasync_lq_lexicons_delete_dictionary("Names");
    EXPECT_STREQ(datasync_lq_settings_getSelectedLexicon(), "");
    EXPECT_NE(test::readFile(device->folder / "settings.json").find(R"("deleted":true)"), std::string::npos);
    start();
    EXPECT_EQ(datasync_lq_lexicons_count(), 0);
}

TEST_F(Lexicons, OnlyAFreshListRemovesAnyAndNeverOneJustUploaded) {
    datasync_lq_lexicons_add("Names");
    datasync_lq_lexicons_sync();
    const auto list = service().waiting.back();
    service().waiting.pop_back();
    const auto listBeforeUpload = service().serve(list);
    service().answerAll();
    test::StandInService::deliver(list, listBeforeUpload);
    EXPECT_EQ(datasync_lq_lexicons_count(), 1);

    device->open("offline");
    service().failAll();
    service().refusing = true;
    EXPECT_FALSE(datasync_lq_lexicons_sync());
    EXPECT_STREQ(datasync_lq_lexicons_getNameAt(0), "Names");

    service().refusing = false;
    datasync_lq_lexicons_sync();
    test::StandInService::deliver(service().take(), {200, "[]"});
    EXPECT_EQ(datasync_lq_lexicons_count(), 0);
    EXPECT_EQ(device->lexiconNotices, 4);
}
