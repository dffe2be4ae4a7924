#include "api/record_arena.h"

#include <cstring>

namespace bs::dll {

RecordArena::~RecordArena() {
    for (const Handle handle : inner_)
        handles().release(handle);
}

char* RecordArena::copyString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    char* copy = buffer(bytes.size() + 1);
    std::memcpy(copy, bytes.constData(), bytes.size());
    return copy;
}

char* RecordArena::buffer(std::size_t size) {
    return static_cast<char*>(std::memset(memory_.allocate(size, 1), 0, size));
}

} // namespace bs::dll
