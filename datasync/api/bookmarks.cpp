#include <datasync/bookmarks.h>

#include "api/c_text.h"
#include "store/files.h"
#include "sync/client.h"

using namespace datasync;

namespace {

template <class Result, class Action>
Result withOpenBook(Result fallback, Action action) {
    BookBookmarks* book = client().bookmarks.openBook();
    return book ? static_cast<Result>(action(*book)) : fallback;
}

} // namespace

void datasync_lq_bookmarks_setFolder(const char* folder) {
    client().bookmarks.setFolder(fromHost(folder));
}

int datasync_lq_bookmarks_add(int type, const char* sectionFilename, const char* syncId, const char* syncSrc,
                              int eventIndex, const char*, double relativePosition) {
    return withOpenBook(BookBookmarks::noId, [&](BookBookmarks& book) {
        return book.add(
            {type, fromHost(sectionFilename), fromHost(syncId), fromHost(syncSrc), eventIndex, relativePosition});
    });
}

bool datasync_lq_bookmarks_delete(int id) {
    return withOpenBook(false, [&](BookBookmarks& book) { return book.remove(id); });
}

bool datasync_lq_bookmarks_setUserText(int id, const char* note) {
    return withOpenBook(false, [&](BookBookmarks& book) { return book.setNote(id, fromHost(note)); });
}

const char* datasync_lq_bookmarks_getUserText(int id) {
    static std::string buffer;
    return lendToHost(buffer, withOpenBook(std::string(), [&](BookBookmarks& book) { return book.note(id); }));
}

int datasync_lq_bookmarks_count() {
    return withOpenBook(0, [&](BookBookmarks& book) { return book.count(); });
}

int datasync_lq_bookmarks_getIdAt(int index) {
    return withOpenBook(BookBookmarks::noId, [&](BookBookmarks& book) { return book.idAt(index); });
}

bool datasync_lq_bookmarks_save() {
    return client().bookmarks.saveUnsaved();
}

bool datasync_lq_bookmarks_export(const char* path) {
    return withOpenBook(false, [&](BookBookmarks& book) {
        const auto file = book.toEngineFile();
        return file && replaceFile(fromHost(path), *file, Durability::Derived);
    });
}

bool datasync_lq_bookmarks_sync(const char* bookId, bool closing) {
    return client().bookmarks.sync(fromHost(bookId), closing);
}

void datasync_lumenquill_setBookmarksChangedCallback(void (*callback)()) {
    client().host.slots.bookmarksChanged = callback;
}
