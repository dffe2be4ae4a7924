#include "bookshelf/api/engine_fixture.h"

#include <ust/load.h>

#include <QSqlQuery>

namespace test {
namespace {

struct Magazines : EngineFixture {
    void signIn() {
        host.restart();
        ASSERT_TRUE(host.login("kiosk", "ann", "secret", true));
    }

    Magazine* subscribeToFirst() {
        signIn();
        EXPECT_TRUE(host.call([offered = host.magazines("kiosk").at(0)] { return bs_subscribe(offered); }));
        return host.subscribedMagazines(false).at(0);
    }

    std::vector<std::string> refreshedIds() { return textsOf(host.subscribedMagazines(false), &Magazine::id); }
};

TEST_F(Magazines, AnIssueIsKeptAcrossARestartUntilTheReaderUnsubscribes) {
    library.publish("daily", "007");
    library.publish("daily", "008");
    subscribeToFirst();
    Magazine* daily = host.subscribedMagazines(false).at(0);
    EXPECT_THAT(textsOf(itemsOf(daily->issues), &Issue::publicationDate),
                ElementsAre("2021-03-06T08:30:00Z", "2021-03-05T08:30:00Z"));

    const IssueDownload* download = host.downloadIssue(*daily, *daily->issues->next);
    ASSERT_EQ(download->state, DownloadState::Complete);
    const std::string path = download->storedPath.load();
    EXPECT_EQ(fs::path(path).parent_path(), host.folder("Magazines") / "kiosk/mag");
    EXPECT_TRUE(host.call([&] { return bs_logReadIssue(daily, daily->issues->next); }));
    host.subscribedMagazines(false);

    host.restart();
    daily = host.subscribedMagazines(true).at(0);
    const Issue* kept = daily->issues->next;
    EXPECT_STREQ(kept->id, "007");
    EXPECT_TRUE(kept->downloaded && !daily->issues->downloaded);
    EXPECT_NE(valueOf(kept->metaNvp, "last_read"), "");
    EXPECT_EQ(kept->locations->url, path);
    EXPECT_TRUE(ust_reader_load(path.c_str(), kept->locations->mimetype));

    EXPECT_TRUE(host.call([&] { return bs_unsubscribe(daily); }));
    EXPECT_THAT(host.subscribedMagazines(true), IsEmpty());
    host.stop();
    EXPECT_THAT(entriesOf(host.folder("Magazines")), ElementsAre("kiosk"));
}

TEST_F(Magazines, AForcedSubscriptionEndsOnlyWhenTheProviderSaysSo) {
    host.params.searchTimeout = 200;
    library.publish("gazette", "1");
    library.forced = QStringList{"gazette"};
    signIn();
    Magazine* gazette = host.subscribedMagazines(false).at(0);
    const std::string path = host.downloadIssue(*gazette, *gazette->issues)->storedPath.load();

    library.silent = true;
    gazette = host.subscribedMagazines(false).at(0);
    EXPECT_TRUE(gazette->issues->downloaded);
    EXPECT_FALSE(gazette->autoDownload || host.call([&] { return bs_unsubscribe(gazette); }));

    library.silent = false;
    library.forced.clear();
    EXPECT_THAT(refreshedIds(), IsEmpty());
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(Magazines, ADeclinedSuggestionStaysAwayUntilItIsForced) {
    library.suggested = QStringList{"weekly"};
    signIn();
    EXPECT_TRUE(host.call([weekly = host.subscribedMagazines(false).at(0)] { return bs_unsubscribe(weekly); }));
    signIn();
    EXPECT_THAT(refreshedIds(), IsEmpty());
    library.forced = library.suggested;
    EXPECT_THAT(refreshedIds(), ElementsAre("weekly"));
}

TEST_F(Magazines, OldIssuesBeyondTheTenNewestAreRemoved) {
    for (int day = 1; day <= 13; ++day)
        library.publish("daily", QString::number(day));
    const Magazine* daily = subscribeToFirst();
    for (const Issue* issue : itemsOf(daily->issues))
        host.downloadIssue(*daily, *issue);
    host.call([] {
        QSqlQuery("UPDATE issues SET added_to_db = datetime('now', '-31 days') WHERE id <> '2'",
                  QSqlDatabase::database("magazineSubscriptions"));
    });

    std::vector<std::string> removed;
    for (const Issue* issue : itemsOf(host.subscribedMagazines(false).at(0)->issues)) {
        if (!issue->downloaded)
            removed.push_back(issue->id);
    }
    EXPECT_THAT(removed, ElementsAre("3", "1"));
}

TEST_F(Magazines, NoEndOfADownloadBlocksTheNext) {
    for (const char* id : {"good", "slow", "missing", "withheld"})
        library.publish("daily", id);
    library.files.on("GET", "/issues/missing", HttpReply::withStatus(404));
    library.files.on("GET", "/issues/slow", HttpReply::silence());
    const Magazine* daily = subscribeToFirst();
    const auto issues = itemsOf(daily->issues);
    EXPECT_EQ(host.downloadIssue(*daily, *issues[0])->state, DownloadState::Failed);
    EXPECT_EQ(host.downloadIssue(*daily, *issues[1])->state, DownloadState::Failed);

    const Issue* slow = host.issueInfo(*daily, *issues[2]);
    const IssueDownload* running = host.call([&] { return bs_downloadIssue(daily, slow, slow->locations); });
    EXPECT_EQ(host.downloadIssue(*daily, *issues[3]), nullptr);
    host.call([&] { bs_abortDownload(running->handle); });
    EXPECT_EQ(host.endOf(running->state), DownloadState::Aborted);
    EXPECT_EQ(host.downloadIssue(*daily, *issues[3])->state, DownloadState::Complete);
}

TEST_F(Magazines, AProvidersLocationsNeverPassForLocalFiles) {
    const fs::path diary = host.folder("Magazines") / "../diary.txt";
    writeFile(diary, "dear");
    for (const QString& url :
         {QString("../diary.txt"), QString("kiosk/mag/../../../diary.txt"), QString(diary.c_str())})
        library.publish("daily", url).locations = {{url, "text/plain"}};
    fs::create_directories(host.folder("Magazines") / "kiosk/mag");
    Magazine* daily = subscribeToFirst();
    for (const Issue* issue : itemsOf(daily->issues))
        EXPECT_FALSE(issue->downloaded) << issue->id;
    host.call([&] { return bs_unsubscribe(daily); });
    host.stop();
    EXPECT_EQ(readFile(diary), "dear");
}

} // namespace
} // namespace test
