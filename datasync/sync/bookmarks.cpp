#include "sync/bookmarks.h"

#include "store/files.h"

#include <algorithm>

namespace datasync {

void Bookmarks::setFolder(const std::filesystem::path& path) {
    if (folder_ && folder_->path == path)
        return;
    closeBookmarkFile();
    folder_.reset();
    if (path.empty())
        return;
    keepEarlierNames(path, bookmarkPrefix);
    folder_ = std::make_shared<Folder>(Folder{.path = path});
    folder_->packedBooks.load(folder_->file());
}

void Bookmarks::openBookmarkFile(const std::string& bookId) {
    closeBookmarkFile();
    if (!folder_)
        return;
    open_ = std::make_shared<BookBookmarks>(folder_->path, bookId);
    // What is in memory is newer than the file that could not take it.
    const auto kept = std::ranges::find(unsaved_, open_->file(), &BookBookmarks::file);
    if (kept != unsaved_.end()) {
        open_ = std::move(*kept);
        unsaved_.erase(kept);
    }
}

void Bookmarks::closeBookmarkFile() {
    if (open_ && !open_->saveIfNeeded())
        unsaved_.push_back(open_);
    open_.reset();
}

bool Bookmarks::saveUnsaved() {
    std::erase_if(unsaved_, [](const auto& book) { return book->saveIfNeeded(); });
    return (!open_ || open_->saveIfNeeded()) && unsaved_.empty();
}

bool Bookmarks::sync(const std::string& bookId, bool closing) {
    if (!open_ || open_->bookId() != bookId)
        return false;
    if (!host_.syncEnabled()) {
        notify(host_.slots.bookmarksChanged);
        return false;
    }

    packOpenBook();
    return send({folder_, bookId, open_, closing, entryOf(*folder_, bookId)});
}

void Bookmarks::packOpenBook() {
    const auto entry = folder_->packedBooks.getOrCreateGroup(bookmarkGroup)->getOrCreateSetting(open_->bookId());
    const Time oldest = open_->oldestChange();
    auto packed = open_->packChanges();
    if (!packed)
        return;
    // Among the changes that wait, the book's take the place of the oldest of them, whenever they are packed.
    Time& since = folder_->waitingSince.try_emplace(open_->bookId(), unsetTime).first->second;
    for (const Time earlier : {entry->dirty ? entry->changed : unsetTime, oldest}) {
        if (earlier != unsetTime && (since == unsetTime || earlier < since))
            since = earlier;
    }
    entry->type = SettingType::Text;
    entry->text = std::move(*packed);
    entry->touch();
    // In this order, so that at every moment one of the two files knows that the changes are still to be sent.
    if (folder_->packedBooks.save(folder_->file()))
        open_->markPacked();
}

void Bookmarks::collectPending(std::vector<PendingChange>& pending) {
    if (!folder_)
        return;
    if (open_)
        packOpenBook();
    const auto sendBook = [this, folder = folder_](const std::string& bookId) {
        send({folder, bookId, {}, false, entryOf(*folder, bookId)});
    };
    const auto since = [folder = folder_](const std::string& bookId, const Setting& entry) {
        const auto waiting = folder->waitingSince.find(bookId);
        return waiting == folder->waitingSince.end() || waiting->second == unsetTime
                   ? entry.changed
                   : std::min(waiting->second, entry.changed);
    };
    service_.collectPending(folder_->packedBooks, bookmarkGroup, sendBook, pending, since);
}

bool Bookmarks::send(const Exchange& exchange) {
    return service_.sync(exchange.folder->packedBooks, bookmarkGroup, exchange.bookId,
                         service_.then([this, exchange] { finish(exchange); }));
}

std::string Bookmarks::entryOf(const Folder& folder, const std::string& bookId) {
    const auto entry = folder.packedBooks.getSetting(bookmarkGroup, bookId);
    return entry && !entry->transient ? entry->toJSON(Setting::Form::File).serialize() : "";
}

void Bookmarks::finish(const Exchange& exchange) {
    Folder& folder = *exchange.folder;
    if (const auto entry = folder.packedBooks.getSetting(bookmarkGroup, exchange.bookId); !entry || !entry->dirty)
        folder.waitingSince.erase(exchange.bookId);
    // The file holds every book, so it is written only when the reply changed something.
    if (entryOf(folder, exchange.bookId) != exchange.savedEntry)
        folder.packedBooks.save(folder.file());

    const bool isOpen = open_ && folder_ == exchange.folder && open_->bookId() == exchange.bookId;
    bool rebuilt = false;
    if (const auto entry = folder.packedBooks.getSetting(bookmarkGroup, exchange.bookId); entry && !entry->text.empty())
        rebuilt = isOpen ? open_->unpack(entry->text) : BookBookmarks(folder.path, exchange.bookId).unpack(entry->text);

    if (exchange.closing && open_ == exchange.bookToClose.lock())
        closeBookmarkFile();
    else if (isOpen && rebuilt)
        notify(host_.slots.bookmarksChanged);
}

} // namespace datasync
