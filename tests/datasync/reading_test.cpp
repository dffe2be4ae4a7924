#include "datasync/client_fixture.h"
#include "store/json.h"
#include "support/small_disk.h"
#include "sync/client.h"

#include <cmath>

using namespace testing;
using test::Device;
using test::StandInService;

namespace {

class Reading : public test::ClientFixture {
protected:
    /// The place of a book in a store file or in the service's state; nothing when it holds none.
    static std::optional<double> placeIn(const std::filesystem::path& file, const std::string& bookId) {
        const datasync::json::Value state = datasync::json::parse(test::readFile(file));
        const datasync::json::Value& places = state.get("reading-position");
        if (!places.contains(bookId))
            return std::nullopt;
        const datasync::json::Value& place = places.get(bookId);
        return (place.contains("setting") ? place.get("setting") : place).get("data").get<double>();
    }

    std::filesystem::path serviceState() const { return folder / "service.json"; }

    /// Reads the book to this place on this device, and closes it there.
    void readTo(double place) {
        device->open("book");
        service().answerAll();
        device->position = place;
        datasync_lumenquill_onCloseBook();
        service().answerAll();
    }

    std::vector<std::string> postsTo(std::initializer_list<std::string_view> groups) {
        std::vector<std::string> posts;
        std::ranges::copy_if(service().seen, std::back_inserter(posts), [&](const std::string& seen) {
            return std::ranges::any_of(
                groups, [&](std::string_view group) { return seen.starts_with("POST " + std::string(group) + '/'); });
        });
        return posts;
    }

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

TEST_F(Reading, ANoteIsStoredOnlyOnABookmarkThatIsStillThere) {
    device->open("book");
    const int kept = Device::addBookmark();
    const int removed = Device::addBookmark();
    EXPECT_TRUE(datasync_lq_bookmarks_setUserText(kept, "storm"));
    EXPECT_TRUE(datasync_lq_bookmarks_setUserText(removed, "calm"));
    datasync_lq_bookmarks_delete(removed);
    // Its tombstone waits for the service, but holds no note.
    EXPECT_FALSE(datasync_lq_bookmarks_setUserText(removed, "written too late"));
    EXPECT_STREQ(datasync_lq_bookmarks_getUserText(removed), "");
    EXPECT_FALSE(datasync_lq_bookmarks_setUserText(999, "never there"));
    EXPECT_STREQ(datasync_lq_bookmarks_getUserText(kept), "storm");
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

TEST_F(Reading, ABookReopensAtItsPlaceAtOnceAndASlowOrSilentServiceNeverGetsTheStart) {
    const std::filesystem::path store = folder / "first/store.json";
    readTo(0.375);
    ASSERT_EQ(placeIn(serviceState(), "book"), 0.375);

    for (const bool answersLate : {true, false}) {
        start();
        // An engine shows a place where a word starts, a little before it.
        device->shownAt = [](double place) { return place - 1e-6; };
        device->open("book");
        EXPECT_EQ(device->wentTo, 0.375 - 1e-6) << "before the service answers";
        // While the answer is awaited, the screen stores where the book stands, and the move to the place is told as
        // any other.
        EXPECT_FALSE(datasync_lumenquill_storeReadingPosition("book"));
        datasync_lumenquill_onNavigate();
        ASSERT_TRUE(datasync_lumenquill_saveStore(store.c_str()));
        EXPECT_EQ(placeIn(store, "book"), 0.375) << answersLate;
        if (answersLate)
            service().answerAll();
        datasync_lumenquill_onCloseBook();
        answersLate ? service().answerAll() : service().failAll();
        EXPECT_THAT(postsTo({"reading-position"}), IsEmpty()) << answersLate;
        EXPECT_EQ(placeIn(serviceState(), "book"), 0.375) << answersLate;
    }
    start();
    EXPECT_EQ(placeIn(store, "book"), 0.375);
}

TEST_F(Reading, APlaceSyncedLateMovesTheReaderUnlessTheyHaveMovedFirst) {
    readTo(0.375);
    start("second");
    readTo(0.75);

    start();
    device->open("book");
    EXPECT_EQ(device->wentTo, 0.375);
    datasync_lumenquill_storeReadingPosition("book");
    service().answerAll();
    EXPECT_EQ(device->wentTo, 0.75);
    datasync_lumenquill_onNavigate();
    datasync_lumenquill_onCloseBook();
    service().answerAll();
    EXPECT_THAT(postsTo({"reading-position"}), IsEmpty());

    // A device that has no place of its own opens at the start; a reader who has moved on from there before the
    // answer stays, whether or not the move has been told yet, and their place is the one that goes.
    for (const auto& [home, told, moved] : {std::tuple{"third", true, 0.5}, {"fourth", false, 0.625}}) {
        start(home);
        device->open("book");
        EXPECT_EQ(device->wentTo, 0.0) << home;
        device->position = moved;
        if (told)
            datasync_lumenquill_onNavigate();
        service().answerAll();
        EXPECT_EQ(device->position, moved) << home;
        datasync_lumenquill_onCloseBook();
        service().answerAll();
        EXPECT_EQ(placeIn(serviceState(), "book"), moved) << home;
    }
}

TEST_F(Reading, AnOpenBooksBookmarkMadeOfflineGoesAtTheNextAnswerInTheOrderMade) {
    for (const bool bookmarkFirst : {true, false}) {
        start(bookmarkFirst ? "bookmark first" : "move first");
        device->open("book");
        service().failAll();
        const auto bookmark = [] { datasync_lq_bookmarks_setUserText(Device::addBookmark(), "storm"); };
        const auto move = [this] {
            device->position += 0.125;
            datasync_lumenquill_onStop();
        };
        bookmarkFirst ? bookmark() : move();
        bookmarkFirst ? move() : bookmark();
        datasync_lumenquill_syncReadingPosition();
        service().failAll();

        service().seen.clear();
        datasync_lumenquill_syncProviderList();
        service().answerAll();
        const auto inOrder = bookmarkFirst ? ElementsAre("POST bookmarks/book/", "POST reading-position/book/")
                                           : ElementsAre("POST reading-position/book/", "POST bookmarks/book/");
        EXPECT_THAT(postsTo({"bookmarks", "reading-position"}), inOrder) << bookmarkFirst;
    }

    // Nor does the book's own exchange hold it back when that hangs, as it left before the bookmark was made.
    start("slow");
    device->open("book");
    datasync_lq_bookmarks_setUserText(Device::addBookmark(), "storm");
    StandInService::deliver(service().take("my-books/"), {503});
    service().seen.clear();
    datasync_lumenquill_syncProviderList();
    const StandInService::Request list = service().take("library-list/");
    StandInService::deliver(list, service().serve(list));
    EXPECT_THAT(postsTo({"bookmarks"}), ElementsAre("POST bookmarks/book/"));

    // It is there for another device while the book is still open here.
    start("other");
    device->open("book");
    service().answerAll();
    EXPECT_THAT(Device::bookmarkIds(), ElementsAre(101));
    EXPECT_STREQ(datasync_lq_bookmarks_getUserText(101), "storm");
}

TEST_F(Reading, BookmarksKeptUnderANameThatIdsSharedAreFoundByEachOfThoseBooks) {
    const auto open = [this] { start("first", Device::Account::None); };
    const auto bookmarksOf = [this](const char* bookId, int more = 0) {
        device->open(bookId);
        const std::size_t count = Device::bookmarkIds().size();
        for (int added = 0; added < more; ++added)
            Device::addBookmark();
        datasync_lumenquill_onCloseBook();
        return count;
    };
    // A folder from when "%" stood for itself in a name: "a/b" and "a%2Fb" shared "bm_a%2Fb.json", "p//q", "p%2F/q"
    // and "p/%2Fq" shared "bm_p%2F%2Fq.json", and "x%25y" had "bm_x%25y.json", the name that "x%y" has now.
    open();
    bookmarksOf("a/b", 1);
    bookmarksOf("p//q", 1);
    bookmarksOf("x%y", 2);
    ASSERT_TRUE(std::filesystem::remove(device->folder / "names"));

    open();
    EXPECT_EQ(bookmarksOf("a/b", 1), 1U);
    EXPECT_EQ(bookmarksOf("c/d", 1), 0U);
    EXPECT_EQ(bookmarksOf("x%y"), 0U) << "another book's file was taken for this one's";
    EXPECT_EQ(bookmarksOf("x%25y"), 2U);
    EXPECT_EQ(bookmarksOf("a%2Fb", 1), 1U) << "not the file as it was";
    EXPECT_EQ(bookmarksOf("c%2Fd"), 0U) << "a file written since was taken for an earlier one";
    EXPECT_EQ(bookmarksOf("p%2F/q"), 1U);
    EXPECT_EQ(bookmarksOf("p/%2Fq"), 1U) << "the first book to read the earlier file took it from the others";
    EXPECT_EQ(bookmarksOf("a/b"), 2U) << "the shared file was taken from the book whose name it still is";
    open();
    EXPECT_EQ(bookmarksOf("a%2Fb"), 2U) << "the earlier file was read again over the book's own";
    EXPECT_EQ(bookmarksOf("x%25y"), 2U);
    EXPECT_EQ(bookmarksOf("x%y"), 0U);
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

TEST_F(Reading, EachRecentBookIsExportedToAFileOfItsOwn) {
    for (const char* id : {"a/b", "a%2Fb"})
        device->open(id);
    ASSERT_TRUE(datasync_lumenquill_exportRecentBooks(folder.path().c_str()));
    EXPECT_THAT(test::readFile(folder / "a%2Fb.zid"), HasSubstr(R"("id":"a\/b")"));
    EXPECT_THAT(test::readFile(folder / "a%252Fb.zid"), HasSubstr(R"("id":"a%2Fb")"));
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

TEST_F(Reading, OnlyAListRemovesWhatTheServiceNoLongerHas) {
    datasync_lq_lexicons_addWord("Names", "Dr", "doctor");
    device->open("book");
    service().answerAll();
    const auto answerList = [this](const std::string& group, const StandInService::Reply& reply) {
        const auto list = std::ranges::find(service().waiting, group + '/', &StandInService::Request::path);
        ASSERT_NE(list, service().waiting.end()) << group;
        const StandInService::Request request = *list;
        service().waiting.erase(list);
        StandInService::deliver(request, reply);
    };
    const StandInService::Reply broken[] = {
        {200, "{}"},
        {200, R"("[]")"},
        {200, "null"},
        {200, "[{}]"},
        {200, R"({"TmFtZXM":1})"},
        {200, R"({"TmFtZXM":{"revision":1})"},
        {503, "[]"},
        {0, ""},
    };
    for (const auto& reply : broken) {
        datasync_lq_lexicons_sync();
        answerList("pronunciations", reply);
        datasync_lumenquill_syncRecentBooks();
        answerList("my-books", reply);
        service().answerAll();
        EXPECT_EQ(datasync_lq_lexicons_count(), 1) << reply.body;
        EXPECT_TRUE(datasync_lumenquill_hasRecentBook("book")) << reply.body;
    }

    // The service's empty list, which takes what has nothing left to send and leaves what has.
    datasync_lq_lexicons_addWord("Mine", "St", "street");
    datasync_lq_lexicons_sync();
    answerList("pronunciations", {200, "[]"});
    service().failAll();
    ASSERT_EQ(datasync_lq_lexicons_count(), 1);
    EXPECT_STREQ(datasync_lq_lexicons_getNameAt(0), "Mine");
    datasync_lumenquill_syncRecentBooks();
    answerList("my-books", {200, "[]"});
    EXPECT_FALSE(datasync_lumenquill_hasRecentBook("book"));
}

TEST_F(Reading, ClosingSendsThePlaceOnceAndALaterMoveOnItsOwn) {
    device->open("book");
    service().answerAll();
    device->position = 0.5;
    datasync_lumenquill_onStop();
    // Leaving the screen, releasing the book and closing it each ask for the place to go.
    datasync_lumenquill_syncReadingPosition();
    datasync_lumenquill_syncReadingPosition();
    EXPECT_TRUE(datasync_lumenquill_onCloseBook());
    EXPECT_EQ(std::ranges::count(service().seen, "POST reading-position/book/"), 1);

    device->open("book");
    device->position = 0.75;
    datasync_lumenquill_onStop();
    datasync_lumenquill_syncReadingPosition();
    static int told = 0;
    const datasync_lumenquill_book book{.id = "book", .providerid = "library-7"};
    const auto onPosition = [](const char*, bool found, double position, void*) { told += found && position == 0.75; };
    EXPECT_TRUE(datasync_lumenquill_onDownloadBook(&book, onPosition, nullptr));
    EXPECT_EQ(std::ranges::count(service().seen, "POST reading-position/book/"), 2) << "the move after it left";
    service().answerAll();
    EXPECT_EQ(told, 1) << "the caller that rode on the request in flight";
}

TEST_F(Reading, WhatWaitedGoesAtTheNextAnswerOfAnyKindInTheOrderMade) {
    const StandInService::Reply away[] = {
        {0, ""},
        {503, "<html>Service Unavailable</html>"},
        {200, "<html>Sign in to the network</html>"},
        {200, R"({"setting":{"data":0.2)"},
    };
    for (const StandInService::Reply& reply : away) {
        const std::string home = "away " + std::to_string(&reply - away);
        start(home.c_str());
        datasync_lumenquill_setOrganisationUser(true);
        device->open("first");
        service().failAll(reply);
        datasync_lumenquill_saveReadingTime(10, 5, 2);
        device->position = 0.25;
        Device::addBookmark();
        datasync_lumenquill_onCloseBook();
        device->open("second");
        device->position = 0.5;
        datasync_lumenquill_onStop();
        datasync_lumenquill_syncReadingPosition();
        service().failAll(reply);

        service().seen.clear();
        datasync_lumenquill_syncProviderList();
        service().answerAll();
        std::vector<std::string> posts;
        std::ranges::copy_if(service().seen, std::back_inserter(posts),
                             [](const std::string& seen) { return seen.starts_with("POST"); });
        EXPECT_THAT(posts, ElementsAre("POST my-books/first/", "POST book-statistics/first/", "POST bookmarks/first/",
                                       "POST reading-position/first/", "POST my-books/second/",
                                       "POST reading-position/second/"))
            << reply.body;
    }

    // What waited when the program ended goes at its first answer after the start, and reaches another device.
    device->position = 0.625;
    datasync_lumenquill_onStop();
    start(("away " + std::to_string(std::size(away) - 1)).c_str());
    start("other");
    device->open("first");
    service().answerAll();
    EXPECT_EQ(device->wentTo, 0.25);
    EXPECT_THAT(Device::bookmarkIds(), ElementsAre(101));
    device->open("second");
    service().answerAll();
    EXPECT_EQ(device->wentTo, 0.625);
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
