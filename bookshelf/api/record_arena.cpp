#include "api/record_arena.h"

#include "core/file_name_codec.h"

#include <QFile>

#include <cstring>

namespace bs::dll {

RecordArena::~RecordArena() {
    for (const Handle handle : inner_)
        handles().release(handle);
}

namespace {

char* copyBytes(RecordArena& arena, const QByteArray& bytes) {
    char* copy = arena.buffer(bytes.size() + 1);
    std::memcpy(copy, bytes.constData(), bytes.size());
    return copy;
}

} // namespace

char* RecordArena::copyString(const QString& text) {
    return copyBytes(*this, qts::shownFileText(text).toUtf8());
}

char* RecordArena::copyPath(const QString& path) {
    return copyBytes(*this, QFile::encodeName(path));
}

char* RecordArena::copyUrl(const QString& url) {
    return url.startsWith('/') ? copyPath(url) : copyString(url);
}

char* RecordArena::buffer(std::size_t size) {
    return static_cast<char*>(std::memset(memory_.allocate(size, 1), 0, size));
}

} // namespace bs::dll
