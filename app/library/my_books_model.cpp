#include "library/my_books_model.h"

#include "account/user_storage.h"
#include "books/download_manager.h"
#include "platform/folders.h"
#include "reader/mime_types.h"
#include "shell/text_format.h"

#include <array>
#include <datasync/datasync.h>
#include <glib.h>
#include <sigc++/adaptors/track_obj.h>
#include <unordered_map>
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
    Books merged;
    std::unordered_map<std::string_view, std::size_t> places;
    for (const Books* list : {&local, &downloading, &recent}) {
        for (const BookPtr& book : *list) {
            const auto [place, isNew] = places.try_emplace(book->id, merged.size());
            if (isNew)
                merged.push_back(book);
            else if (list != &recent && isStreamed(*merged[place->second]) && !isStreamed(*book))
                merged[place->second] = book;
        }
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
