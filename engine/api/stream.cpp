#include <ust/stream.h>

#include "api/guard.h"
#include "foundation/host_io.h"
#include "foundation/load_error.h"
#include "foundation/stream_comparer.h"
#include "foundation/stream_handles.h"

using namespace ust;

int ust_stream_newReadStream() {
    return guarded(noHandle, addHostReadStream);
}

int ust_stream_loadFileStream(const char* path) {
    return guarded(noHandle, [&] {
        auto file = std::make_shared<filestream>(fromHost(path));
        if (file->open())
            return addReadStream(std::move(file));
        ustLog(LogLevel::Error, "ust_stream_loadFileStream", "Could not open file for reading: %s",
               file->getPath().c_str());
        return noHandle;
    });
}

int ust_stream_streamVerifier(int handle1, int handle2) {
    return guarded(noHandle, [&] {
        const StreamPtr first = lookupReadStream(handle1);
        const StreamPtr second = lookupReadStream(handle2);
        const auto comparer = first && second ? std::make_shared<ustreamComparer>(first, second) : nullptr;
        return comparer && comparer->open() ? addReadStream(comparer) : noHandle;
    });
}

int ust_stream_newWriteStream() {
    return guarded(noHandle, addHostWriteStream);
}

int ust_stream_newWriteFileStream(const char* path) {
    return guarded(noHandle, [&] {
        auto file = std::make_shared<serializer::FileWriter>(fromHost(path));
        file->raw = true;
        if (file->open())
            return addWriteStream(std::move(file));
        ustLog(LogLevel::Error, "ust_stream_newWriteFileStream", "Could not open file for writing: %s",
               fromHost(path).c_str());
        return noHandle;
    });
}

int ust_stream_copyTo(int readHandle, int writeHandle) {
    return guarded(false, [&] {
        // A copy is no load: what a damaged or enciphered entry tells must not pass for the outcome of one that
        // another thread runs.
        const DetailsReading notALoad;
        const StreamPtr reader = lookupReadStream(readHandle);
        const auto writer = lookupWriteStream(writeHandle);
        return reader && writer && reader->ensureOpen() && writer->writeStream(*reader);
    });
}

ust_stream_WholeCopy ust_stream_copyWholeTo(int readHandle, int writeHandle) {
    return guarded(wholeCopy_failed, [&] {
        const DetailsReading notALoad;
        const StreamPtr reader = lookupReadStream(readHandle);
        const auto writer = lookupWriteStream(writeHandle);
        if (!reader || !writer || !reader->ensureOpen())
            return wholeCopy_failed;
        bool tooLarge = false;
        const std::optional<std::string> bytes = reader->readAll(ustream::largestWholeRead, tooLarge);
        if (tooLarge)
            return wholeCopy_tooLarge;
        return bytes && writer->write(*bytes) && writer->flush() ? wholeCopy_copied : wholeCopy_failed;
    });
}

bool ust_stream_destroyStream(int handle) {
    return removeStream(handle);
}

void ust_stream_setOnOpen(bool (*callback)(int handle)) {
    hostIo().open.set(callback);
}

void ust_stream_setOnIsOpen(bool (*callback)(int handle)) {
    hostIo().isOpen.set(callback);
}

void ust_stream_setOnClose(void (*callback)(int handle)) {
    hostIo().close.set(callback);
}

void ust_stream_setOnSeek(bool (*callback)(int handle, int64_t offset, int whence)) {
    hostIo().seek.set(callback);
}

void ust_stream_setOnSize(int64_t (*callback)(int handle)) {
    hostIo().size.set(callback);
}

void ust_stream_setOnTell(int64_t (*callback)(int handle)) {
    hostIo().tell.set(callback);
}

void ust_stream_setOnRead(int64_t (*callback)(int handle, void* buffer, uint64_t length)) {
    hostIo().read.set(callback);
}

void ust_stream_setOnWrite(int (*callback)(int handle, const void* data, uint64_t length)) {
    hostIo().write.set(callback);
}

void ust_stream_setOnHTTPGet(int (*callback)(const char* url, unsigned headerCount, const char** headers)) {
    hostIo().httpGet.set(callback);
}

void ust_stream_setOnHTTPPost(int (*callback)(const char* url, unsigned headerCount, const char** headers,
                                              const char* body)) {
    hostIo().httpPost.set(callback);
}

void ust_stream_setOnHTTPPrepareState(void (*callback)(int state)) {
    hostIo().resourceState.set(callback);
}

void ust_stream_setOnHTTPPrepare(void (*callback)(const char* url, unsigned headerCount, const char** headers)) {
    hostIo().resourceList.set(callback);
}

void ust_stream_setOnHTTPAbandon(void (*callback)(void)) {
    hostIo().httpAbandon.set(callback);
}

void ust_urlencoding_setOnUrlEncode(int (*callback)(const char* text, char* out, unsigned outLength, int decode)) {
    hostIo().urlEncode.set(callback);
}
