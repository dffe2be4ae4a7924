#include "bookshelf/support/test_host.h"
#include "scripted_service.h"

#include <ust/load.h>

#include <gmock/gmock.h>

namespace {

using namespace bs::dll;
using namespace test;

/// From sign-in to an open book, through the engine's flat functions.
class Journey : public testing::TestWithParam<ServiceRow> {
protected:
    Journey() {
        std::string settings;
        for (const auto& [name, value] : script.settings)
            settings += (settings.empty() ? "[\"" : ",[\"") + name + "\",\"" + value + "\"]";
        host.addProvider({"library", GetParam().iid, service.server.url(), script.menu ? "magazine" : "book",
                          R"({"def_name":"Library","ri":[)" + settings + "]}"});
        host.start();
    }

    void readBook() {
        const Book* found = host.search("library", searchText, script.filter.c_str())->books;
        ASSERT_TRUE(found);
        EXPECT_STREQ(found->title, "Röda rummet");
        const Book* book = host.bookInfo(*found);
        ASSERT_TRUE(book && book->locations);
        service.phase = Phase::Download;
        const BookDownload* download = host.download(*book);
        ASSERT_TRUE(download);
        ASSERT_EQ(download->state, DownloadState::Complete);
        const Location* stored = download->book.load()->locations;
        EXPECT_TRUE(ust_reader_load(stored->url, stored->mimetype)) << stored->url << ' ' << stored->mimetype;
    }

    void readIssue() {
        if (!script.menu->empty())
            host.categories("library", script.menu->c_str());
        const auto offered = host.magazines("library", script.filter.c_str());
        ASSERT_EQ(offered.size(), 1);
        EXPECT_STREQ(offered[0]->name, "The Daily");
        ASSERT_TRUE(host.call([&] { return bs_subscribe(offered[0]); }));
        const Magazine* magazine = host.subscribedMagazines(false).at(0);
        ASSERT_EQ(itemsOf(magazine->issues).size(), 1);
        const Issue* issue = host.issueInfo(*magazine, *magazine->issues);
        ASSERT_TRUE(issue && issue->locations);
        service.phase = Phase::Download;
        const IssueDownload* download = host.call([&] { return bs_downloadIssue(magazine, issue, issue->locations); });
        ASSERT_TRUE(download);
        ASSERT_EQ(host.endOf(download->state), DownloadState::Complete);
        EXPECT_TRUE(ust_reader_load(download->storedPath.load(), issue->locations->mimetype));
    }

    ScriptedService service{GetParam()};
    const Script& script = service.script;
    TestHost host;
};

TEST_P(Journey, LeadsToAnOpenBookWithExactlyTheExpectedRequests) {
    if (script.exchanges[0].phase == Phase::SignIn) {
        EXPECT_TRUE(host.login("library", script.user.c_str(), script.password.c_str()));
    }
    service.phase = Phase::Find;
    if (script.menu)
        readIssue();
    else
        readBook();
    EXPECT_THAT(service.deviations(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Every, Journey, testing::ValuesIn(serviceRows), [](auto& row) { return row.param.className; });

} // namespace
