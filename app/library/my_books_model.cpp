#include "library/my_books_model.h"

#include "account/user_storage.h"
#include "books/download_manager.h"
#include "library/book_facts.h"
#include "platform/folders.h"
#include "reader/mime_types.h"
#include "shell/text_format.h"

#include <array>
#include <datasync/datasync.h>
#include <glib.h>
#include <set>
#include <sigc++/adaptors/track_obj.h>
#include <tuple>
#include <unordered_set>

namespace lq {
namespace {

constexpr char sortKey[] = "lasTSortType";
/// In the order of SortType.
constexpr std::array<const char*, 3> sortNames{"kLQLatestReadSort", "kLQTittleSort", "kLQAuthorSort"};

bool isStreamed(const Book& book) {
    return !book.locations.empty() && isStreamingContent(book.locations.front().mimeType);
}

std::vector<std::string> recentIdsNotAmong(const Books& local) {
    std::unordered_set<std::string_view> localIds;
    for (const BookPtr& book : local)
        localIds.insert(book->id);
    std::vector<std::string> ids;
    datasync_lumenquill_book* first = nullptr;
    datasync_lumenquill_getRecentBooks(&first);
    for (const datasync_lumenquill_book* book = first; book; book = book->next) {
        if (book->id && !localIds.contains(book->id))
            ids.emplace_back(book->id);
    }
    datasync_lumenquill_freeRecentBooks(first);
    std::ranges::sort(ids);
    return ids;
}

/// The bookshelf engine reads these descriptor files as books.
std::filesystem::path writeRecentBookFiles() {
    const std::filesystem::path folder = documentsFolder() / "recents/";
    std::error_code error;
    remove_all(folder, error);
    if (create_directories(folder, error); error)
        g_warning("Error: Create folder failed %s", folder.c_str());
    datasync_lumenquill_exportRecentBooks(folder.c_str());
    return folder;
}

} // namespace

Books mergeBooks(const Books& recent, const Books& local, const Books& downloading) {
    // A book's id comes from its title, author, edition and language, so books that share those share it. One entry
    // stands for the copies of one library's book, and a streamed copy, or one whose file went missing, gives way to
    // any copy on this device; books of their own, such as two volumes of one title or one title from two libraries,
    // are each listed.
    std::unordered_set<std::string_view> ids;
    std::unordered_set<std::string_view> idsHere;
    for (const Books* list : {&local, &downloading}) {
        for (const BookPtr& book : *list) {
            ids.insert(book->id);
            if (!isStreamed(*book) && !isMissingItsFile(*book))
                idsHere.insert(book->id);
        }
    }
    Books merged;
    // The parts of a book that `isSameCopy` compares.
    std::set<std::tuple<std::string_view, std::string_view, std::string_view>> listed;
    for (const Books* list : {&local, &downloading}) {
        for (const BookPtr& book : *list) {
            if ((isStreamed(*book) || isMissingItsFile(*book)) && idsHere.contains(book->id))
                continue;
            if (listed.emplace(book->id, book->contentProviderId, book->localId).second)
                merged.push_back(book);
        }
    }
    // A book read on another device is listed only while no book here has its id.
    for (const BookPtr& book : recent) {
        if (ids.insert(book->id).second)
            merged.push_back(book);
    }
    return merged;
}

Books searchBooksWithSearchText(Books books, const std::string& text) {
    const auto holds = [wanted = lowercased(text)](const std::string& field) {
        return lowercased(field).find(wanted) != std::string::npos;
    };
    if (!text.empty())
        std::erase_if(books, [&](const BookPtr& book) { return !holds(book->title) && !holds(book->author); });
    return books;
}

SortType storedSortType() {
    const auto name = std::ranges::find(sortNames, LQUserStorage::instance().valueForKey(sortKey).value_or(""),
                                        [](const char* text) { return std::string(text); });
    return name == sortNames.end() ? SortType::LastRead : static_cast<SortType>(name - sortNames.begin());
}

void storeSortType(SortType type) {
    LQUserStorage::instance().setValue(sortNames.at(static_cast<std::size_t>(type)), sortKey);
}

void MyBooksModel::updateData() {
    askedAgain_ = std::exchange(isUpdating_, true);
    if (!askedAgain_)
        LQBookShelfModule::instance().fetchLocalBooks(sigc::mem_fun(*this, &MyBooksModel::findRecentBooks));
}

void MyBooksModel::findRecentBooks() {
    LQBookShelfModule& bookshelf = LQBookShelfModule::instance();
    const std::vector<std::string> ids = recentIdsNotAmong(bookshelf.getLocalBooks());
    if (std::exchange(recentIds_, ids) == ids)
        return finishUpdate();
    const auto keep = [this](const Books& found) {
        recent_ = found;
        finishUpdate();
    };
    bookshelf.makeSearchPath(writeRecentBookFiles(), sigc::track_obj(keep, *this));
}

void MyBooksModel::finishUpdate() {
    dataSource_ = mergeBooks(recent_, LQBookShelfModule::instance().getLocalBooks(),
                             LQBookDownloadManager::instance().getDownloadingBooks());
    isUpdating_ = false;
    if (askedAgain_)
        updateData();
    updated();
}

} // namespace lq
