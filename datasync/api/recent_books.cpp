#include <datasync/recent_books.h>

#include "api/c_text.h"
#include "sync/client.h"

using namespace datasync;

bool datasync_lumenquill_syncRecentBooks() {
    return client().recentBooks.sync();
}

bool datasync_lumenquill_updateRecentBooks() {
    return client().recentBooks.update();
}

void datasync_lumenquill_beginRecentBooksWork() {
    client().recentBooks.work().begin();
}

void datasync_lumenquill_endRecentBooksWork() {
    client().recentBooks.work().end();
}

void datasync_lumenquill_setRecentBooksChangedCallback(void (*callback)()) {
    client().host.slots.recentBooksChanged = callback;
}

void datasync_lumenquill_setSyncActivityCallback(void (*callback)(bool)) {
    client().host.slots.syncActivity = callback;
}

bool datasync_lumenquill_getRecentBooks(Book** first) {
    const auto books = client().recentBooks.list();
    if (!first || !books)
        return false;
    Book** link = first;
    *link = nullptr;
    for (const Values& description : *books) {
        Book* book = *link = new Book{};
        for (const auto& [key, member] : bookFields)
            book->*member = copyForHost(description.at(key));
        link = &book->next;
    }
    return true;
}

void datasync_lumenquill_freeRecentBooks(Book* first) {
    while (first) {
        const std::unique_ptr<Book> book(first);
        first = book->next;
        for (const auto& [key, member] : bookFields)
            delete[](book.get()->*member);
    }
}

bool datasync_lumenquill_hasRecentBook(const char* bookId) {
    return client().recentBooks.contains(fromHost(bookId));
}

bool datasync_lumenquill_removeRecentBook(const char* bookId) {
    client().recentBooks.remove(fromHost(bookId));
    return true;
}

bool datasync_lumenquill_exportRecentBooks(const char* folder) {
    return client().recentBooks.exportTo(fromHost(folder));
}
