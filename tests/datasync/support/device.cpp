#include "datasync/support/device.h"

#include "sync/client.h"

namespace test {
namespace {

Device* current = nullptr;

bool getPosition(const char*, double* position, const char** chapter, const char**, const char**) {
    *position = current->position;
    *chapter = "Chapter 1";
    return true;
}

bool goToPosition(const char*, double position) {
    current->wentTo = current->position = current->shownAt(position);
    return true;
}

} // namespace

Device::Device(std::filesystem::path home, const std::filesystem::path& serviceState, Account account)
    : folder(std::move(home)), service(serviceState) {
    current = this;
    create_directories(folder);
    datasync::Client::instance() = std::make_unique<datasync::Client>();
    datasync_lumenquill_setCallbacks(StandInService::callbacks());
    datasync_lumenquill_setGetPositionCallback(getPosition);
    datasync_lumenquill_setGoToPositionCallback(goToPosition);
    datasync_lumenquill_setLexiconsChangedCallback([] { ++current->lexiconNotices; });
    datasync_lumenquill_setRecentBooksChangedCallback([] { ++current->recentNotices; });
    datasync_lumenquill_setLibraryListChangedCallback([] { ++current->libraryNotices; });
    if (account == Account::Member) {
        datasync_lumenquill_setBaseUrl(StandInService::baseUrl.data());
        datasync_lumenquill_setClientInfo(&clientInfo);
    }
    datasync_lumenquill_loadPreferences((folder / "preferences.json").c_str());
    datasync_lumenquill_loadStore((folder / "store.json").c_str());
    datasync_lq_bookmarks_setFolder(folder.c_str());
    datasync_lq_settings_sync((folder / "settings.json").c_str());
    service.answerAll();
    service.seen.clear();
}

Device::~Device() {
    service.failAll();
    datasync_lumenquill_saveStore((folder / "store.json").c_str());
    datasync::Client::instance() = std::make_unique<datasync::Client>();
}

void Device::open(const char* bookId, const char* providerId) {
    const std::string title = std::string("Title of ") + bookId;
    const datasync_lumenquill_book book{.id = bookId, .title = title.c_str(), .providerid = providerId};
    datasync_lumenquill_onLoadBook(&book);
}

int Device::addBookmark(double position) {
    return datasync_lq_bookmarks_add(0, "chapter.smil", "par7", "text.html#p7", -1, "", position);
}

std::vector<int> Device::bookmarkIds() {
    std::vector<int> ids;
    for (int index = 0; index < datasync_lq_bookmarks_count(); ++index)
        ids.push_back(datasync_lq_bookmarks_getIdAt(index));
    return ids;
}

std::vector<std::string> Device::recentTitles() {
    std::vector<std::string> titles;
    datasync_lumenquill_book* first = nullptr;
    datasync_lumenquill_getRecentBooks(&first);
    for (const datasync_lumenquill_book* book = first; book; book = book->next)
        titles.emplace_back(book->title);
    datasync_lumenquill_freeRecentBooks(first);
    return titles;
}

} // namespace test
