#include "bookshelf/support/scripted_library.h"
#include "support/goal.h"

namespace {

using namespace bs::dll;

/// As a host lists its books: page after page, releasing each.
void listAllBooks() {
    for (SearchQuery query;; ++query.pageNum) {
        const Handle page = bs_getLocalBooks(&query);
        const int count = bs_getLocalBooksResult(page)->count;
        bs_releaseHandle(page);
        if (count < localPageSize)
            return;
    }
}

double secondsToList(int books) {
    test::TestHost host;
    std::string records;
    for (int i = 0; i < books; ++i) {
        const std::string name = std::to_string(i);
        test::writeFile(host.folder("Downloads") / name, "");
        records += "<book book_id='" + name + "' title='Book' format='text/plain' book_path='" + name +
                   "' added_to_db='" + std::to_string(1'600'000'000'000 + i * 7919 % 1000) + "' nvp0='X-Date!2020'/>";
    }
    test::writeFile(host.folder("Downloads") / "localcontent.db3", "<db>" + records + "</db>");
    host.start();
    return host.call([] { return bench::seconds(listAllBooks, 9); });
}

double secondsToUpdate(int papers) {
    test::TestHost host;
    test::ScriptedLibrary library(host);
    for (int paper = 0; paper < papers; ++paper) {
        library.forced.append(QString::number(paper));
        for (int day = 0; day < 365; ++day)
            library.publish(library.forced.last(), QString::number(day)).addMetaNvp("is-periodical", "1");
    }
    host.start();
    host.login("kiosk", "ann", "secret");
    host.subscribedMagazines(false);
    const double seconds = bench::seconds([&] { host.subscribedMagazines(false); });
    host.stop();
    return seconds;
}

} // namespace

LQ_GOAL(LocalBooks) {
    goal.atMost("time to page through 5,000 books against 500", secondsToList(5000) / secondsToList(500), 12);
}

LQ_GOAL(Subscriptions) {
    goal.atMost("time to update 20 papers of 365 issues against 2", secondsToUpdate(20) / secondsToUpdate(2), 12);
}
