#include "datasync/client_fixture.h"
#include "support/small_disk.h"
#include "sync/client.h"

#include <cmath>

using namespace testing;
using test::Device;
using test::StandInService;

namespace {

class Reading : public test::ClientFixture {
protected:
    void readAndAnnotate() {
        device->open("book");
        service().failAll();
        device->position = 0.375;
        datasync_lq_bookmarks_setUserText(Device::addBookmark(), "Grüße");
        datasync_lq_settings_setTextSize(250);
        datasync_lq_lexicons_addWord("Names", "Dr", "doctor");
        datasync_lumenquill_enableProvider("library-7");
        datasync_lumenquill_onCloseBook();
        service().failAll();
    }

    void expectTheReadersWork() {
        datasync_lumenquill_syncProviderList();
        datasync_lumenquill_syncRecentBooks();
        service().answerAll();
        EXPECT_THAT(Device::recentTitles(), ElementsAre("Title of book"));
        EXPECT_TRUE(datasync_lumenquill_isProviderEnabled("library-7"));
        device->open("book");
        service().answerAll();
        EXPECT_EQ(device->wentTo, 0.375);
        EXPECT_THAT(Device::bookmarkIds(), ElementsAre(101));
        EXPECT_STREQ(datasync_lq_bookmarks_getUserText(101), "Grüße");
        EXPECT_EQ(datasync_lq_settings_getTextSize(), 250);
        EXPECT_STREQ(datasync_lq_lexicons_getReplacementAt("Names", 0), "doctor");
    }
};

} // namespace

TEST_F(Reading, WithoutAnAccountEverythingSurvivesARestartAndNothingIsSent) {
    start("local", Device::Account::None);
    readAndAnnotate();
    EXPECT_THAT(service().seen, IsEmpty());
    start("local", Device::Account::None);
    expectTheReadersWork();
    EXPECT_THAT(service().seen, IsEmpty());
}

TEST_F(Reading, WorkDoneOfflineReachesAnotherProcess) {
    const auto firstDevice = [this] {
        readAndAnnotate();
        start();
        device->open("book");
        datasync_lumenquill_syncProviderList();
        service().answerAll();
        std::_Exit(0);
    };
    ASSERT_EXIT(firstDevice(), ExitedWithCode(0), "");
    start("second");
    expectTheReadersWork();
}

TEST_F(Reading, ABookmarkAddedDuringAnExchangeSurvivesAndIsSentNextTime) {
    device->open("book");
    Device::addBookmark();
    datasync_lq_bookmarks_sync("book", false);
    Device::addBookmark();
    service().answerAll();
    EXPECT_THAT(Device::bookmarkIds(), ElementsAre(101, 102));
    datasync_lq_bookmarks_delete(101);
    datasync_lumenquill_onCloseBook();
    service().answerAll();

    start("second");
    device->open("book");
    service().answerAll();
    EXPECT_THAT(Device::bookmarkIds(), ElementsAre(102));
    EXPECT_EQ(Device::addBookmark(), 103);
}

TEST_F(Reading, NoBookmarkCrossesToAnotherBookOrAccount) {
    device->open("../first");
    Device::addBookmark();
    datasync_lumenquill_onCloseBook();
    device->open("second");
    service().answerAll();
    EXPECT_THAT(Device::bookmarkIds(), IsEmpty());
    EXPECT_EQ(Device::addBookmark(), 101) << "the late reply closed the wrong book";
    EXPECT_TRUE(exists(device->folder / "bm_..%2Ffirst.json"));

    datasync_lumenquill_onCloseBook();
    const test::TempFolder otherAccount;
    datasync_lq_bookmarks_setFolder(otherAccount.path().c_str());
    service().answerAll();
    device->open("second");
    service().failAll();
    EXPECT_THAT(Device::bookmarkIds(), IsEmpty());
}

TEST_F(Reading, AnUnreadablePackedTextChangesNoBookmarkAndStillCloses) {
    device->open("book");
    service().answerAll();
    Device::addBookmark();
    datasync_lumenquill_onCloseBook();
    StandInService::deliver(service().take("bookmarks/"), {200, R"({"data":"WzFd","revision":1})"});
    EXPECT_EQ(Device::addBookmark(), -1);
    device->open("book");
    EXPECT_THAT(Device::bookmarkIds(), ElementsAre(101));
}

TEST_F(Reading, EventsNeedABookAndAFinitePosition) {
    EXPECT_FALSE(datasync_lumenquill_onStop());
    datasync_lumenquill_syncReadingPosition();
    EXPECT_THAT(service().seen, IsEmpty());

    static unsigned delay;
    datasync_lumenquill_setSchedulePositionSyncCallback([](unsigned milliseconds) { delay = milliseconds; });
    service().refusing = true;
    device->open("book");
    EXPECT_EQ(device->wentTo, 0.0);
    device->position = 0.5;
    datasync_lumenquill_onNavigate();
    EXPECT_EQ(delay, 10000u);
    device->position = NAN;
    EXPECT_FALSE(datasync_lumenquill_storeReadingPosition("book"));
    EXPECT_EQ(datasync_lumenquill_getStoredPosition("book"), 0.5);
}

TEST_F(Reading, ALateReplyDoesNotMoveTheReaderInTheNextBook) {
    device->open("first");
    const auto late = service().take("reading-position/");
    device->open("second");
    service().answerAll();
    device->wentTo.reset();
    StandInService::deliver(late, {404});
    EXPECT_EQ(device->wentTo, std::nullopt);
}

TEST_F(Reading, RecentBooksAreListedNewestFirstAndExported) {
    for (auto [id, time] : {std::pair{"old", "2020-01-01 00:00:00"}, {"skewed", "2999-01-01 00:00:00"}}) {
        device->open(id);
        const std::string reply = R"({"type":1,"default":0,"setting":{"data":0.5,"revision":1,"change":")";
        StandInService::deliver(service().take("reading-position/"), {200, reply + time + "\"}}"});
    }
    for (const char* id : {"never", "removed"})
        device->open(id);
    device->open("imported", "0");
    datasync_lumenquill_removeRecentBook("removed");
    EXPECT_THAT(Device::recentTitles(), ElementsAre("Title of skewed", "Title of old", "Title of never"));

    EXPECT_FALSE(datasync_lumenquill_exportRecentBooks((folder / "missing/").c_str()));
    ASSERT_TRUE(datasync_lumenquill_exportRecentBooks(folder.path().c_str()));
    EXPECT_FALSE(exists(folder / "removed.zid"));
    EXPECT_THAT(test::readFile(folder / "skewed.zid"),
                AllOf(HasSubstr(R"("lastRead":0,)"), HasSubstr(R"("readingposition":0.5,)")));
}

TEST_F(Reading, AnUpdateWithoutAListRemovesNothingAndEndsOnce) {
    device->open("book");
    service().answerAll();
    datasync_lumenquill_syncRecentBooks();
    service().failAll();
    EXPECT_TRUE(datasync_lumenquill_hasRecentBook("book"));

    datasync_lumenquill_syncRecentBooks();
    service().refusing = true;
    service().answerAll();
    EXPECT_EQ(device->recentNotices, 2);
}

TEST_F(Reading, StatisticsAddUpAndAreSentOnlyForOrganisations) {
    device->open("book");
    datasync_lumenquill_saveReadingTime(10, 5, 2);
    datasync_lumenquill_saveReadingTime(1, 1, 1);
    EXPECT_FALSE(datasync_lumenquill_syncBookStatistics());
    datasync_lumenquill_setOrganisationUser(true);
    ASSERT_TRUE(datasync_lumenquill_syncBookStatistics());
    EXPECT_THAT(service().waiting.back().body, HasSubstr(R"("timeactive":"6","timetotal":"14","title":"VGl0)"));

    datasync_lumenquill_onLoadClipboardText("text");
    datasync_lumenquill_saveReadingTime(1, 1, 1);
    datasync_lumenquill_syncBookStatistics();
    EXPECT_THAT(service().waiting.back().body, HasSubstr(R"("title":"")"));
}

TEST_F(Reading, DefaultLibrariesHoldUntilTheFirstChoice) {
    service().refusing = true;
    for (const char* id : {"a", "b"})
        datasync_lumenquill_addDefaultProvider(id);
    datasync_lumenquill_disableProvider("a");
    datasync_lumenquill_addDefaultProvider("c");
    for (auto [id, enabled] : {std::pair{"a", false}, {"b", true}, {"c", false}})
        EXPECT_EQ(datasync_lumenquill_isProviderEnabled(id), enabled) << id;
    EXPECT_EQ(device->libraryNotices, 1);
}

TEST_F(Reading, BookmarksThatAFullDiskCannotTakeAreKeptUntilItCan) {
    const test::SmallDisk disk(folder / "small", 256 << 10);
    if (!disk.available())
        GTEST_SKIP() << "No right to mount a file system";
    start("small", Device::Account::None);
    device->open("book");
    const int kept = Device::addBookmark(0.25);
    disk.fill();
    const int added = Device::addBookmark(0.5);
    EXPECT_TRUE(datasync_lq_bookmarks_setUserText(kept, "a note"));
    EXPECT_FALSE(datasync_lq_bookmarks_save());

    // Closed and opened again while the disk is still full, the book has what the file could not take.
    datasync_lumenquill_onCloseBook();
    device->open("book");
    EXPECT_THAT(Device::bookmarkIds(), ElementsAre(kept, added));
    datasync_lumenquill_onCloseBook();
    EXPECT_FALSE(datasync_lq_bookmarks_save());

    disk.makeRoom();
    EXPECT_TRUE(datasync_lq_bookmarks_save());
    start("small", Device::Account::None);
    device->open("book");
    EXPECT_THAT(Device::bookmarkIds(), ElementsAre(kept, added));
    EXPECT_STREQ(datasync_lq_bookmarks_getUserText(kept), "a note");
}
