#include <datasync/reading.h>

#include "api/c_text.h"
#include "sync/client.h"

using namespace datasync;

void datasync_lumenquill_setGoToPositionCallback(bool (*callback)(const char*, double)) {
    client().host.slots.goToPosition = callback;
}

void datasync_lumenquill_setGetPositionCallback(bool (*callback)(const char*, double*, const char**, const char**,
                                                                 const char**)) {
    client().host.slots.getPosition = callback;
}

void datasync_lumenquill_setSchedulePositionSyncCallback(void (*callback)(unsigned)) {
    client().host.slots.schedulePositionSync = callback;
}

void datasync_lumenquill_onLoadBook(const Book* book) {
    if (book)
        client().onLoadBook(*book);
}

void datasync_lumenquill_onLoadClipboardText(const char* textId) {
    client().onLoadClipboardText(fromHost(textId));
}

bool datasync_lumenquill_onCloseBook() {
    return client().onCloseBook();
}

bool datasync_lumenquill_onDownloadBook(const Book* book, void (*callback)(const char*, bool, double, void*),
                                        void* context) {
    return book && client().onDownloadBook(*book, [id = fromHost(book->id), callback, context] {
        const std::optional<double> position = client().positions.stored(id);
        notify(callback, id.c_str(), position.has_value(), position.value_or(0), context);
    });
}

bool datasync_lumenquill_onPlay() {
    return client().positions.record(client().currentBook().id, ReadingPositions::play);
}

bool datasync_lumenquill_onNavigate() {
    return client().positions.record(client().currentBook().id, ReadingPositions::navigate);
}

bool datasync_lumenquill_onStop() {
    return client().positions.record(client().currentBook().id, ReadingPositions::stop);
}

bool datasync_lumenquill_onPlayBook(const char* bookId) {
    return client().positions.record(fromHost(bookId), ReadingPositions::play);
}

bool datasync_lumenquill_onNavigateBook(const char* bookId) {
    return client().positions.record(fromHost(bookId), ReadingPositions::navigate);
}

bool datasync_lumenquill_onStopBook(const char* bookId) {
    return client().positions.record(fromHost(bookId), ReadingPositions::stop);
}

bool datasync_lumenquill_storeReadingPosition(const char* bookId) {
    return client().positions.storeCurrent(fromHost(bookId));
}

void datasync_lumenquill_syncReadingPosition() {
    client().positions.sync(client().currentBook().id);
}

bool datasync_lumenquill_hasStoredPosition(const char* bookId) {
    return client().positions.stored(fromHost(bookId)).has_value();
}

double datasync_lumenquill_getStoredPosition(const char* bookId) {
    return client().positions.stored(fromHost(bookId)).value_or(0);
}

bool datasync_lumenquill_goToStoredPosition(const char* bookId) {
    return client().positions.goToStored(fromHost(bookId));
}

uint32_t datasync_lumenquill_getSecondsSinceLastRead(const char* bookId) {
    return client().positions.secondsSinceLastRead(fromHost(bookId));
}

const char* datasync_lumenquill_getLastReadTime(const char* bookId) {
    static std::string buffer;
    return lendToHost(buffer, formatTimestamp(client().positions.lastReadTime(fromHost(bookId))));
}

void datasync_lumenquill_saveReadingTime(unsigned passive, unsigned active, unsigned closed) {
    client().saveReadingTime(passive, active, closed);
}

bool datasync_lumenquill_syncBookStatistics() {
    return client().syncBookStatistics();
}
