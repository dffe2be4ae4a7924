/// The memory of the records that hang off one handle. Nothing in it moves or is freed before the handle is released,
/// so the host's pointers stay good even when a field is given a new text. It is filled on the engine's thread.
#pragma once

#include "api/handle_table.h"

#include <QString>

#include <memory_resource>

namespace bs::dll {

class RecordArena : public HandleData {
public:
    /// Releases the handles that its records carry.
    ~RecordArena() override;

    template <class Record>
    Record* make() {
        static_assert(std::is_trivially_destructible_v<Record>);
        return new (memory_.allocate(sizeof(Record), alignof(Record))) Record();
    }

    /// A zero-terminated UTF-8 copy. A byte that a file name held outside UTF-8 becomes U+FFFD, as the desktop shows
    /// it.
    char* copyString(const QString& text);
    /// A zero-terminated copy of a path in the bytes that name it on the disk (`QFile::encodeName`).
    char* copyPath(const QString& path);
    /// A path for an address that is a local file, else text.
    char* copyUrl(const QString& url);
    /// The same, but null for an empty text.
    char* copyStringOrNull(const QString& text) { return text.isEmpty() ? nullptr : copyString(text); }
    /// Zeroed bytes.
    char* buffer(std::size_t size);

    /// Registers a copy of a value for as long as the arena lasts.
    template <class T>
    Handle addValue(HandleType type, const T& value) {
        return inner_.emplace_back(handles().add(type, std::make_shared<Value<T>>(value)));
    }

private:
    std::pmr::monotonic_buffer_resource memory_;
    std::vector<Handle> inner_;
};

/// How a request ended, whatever its record.
struct RequestEnd : RecordArena {
    bool timedOut = false;
    /// Why it ended without a record, in words for the reader, when the engine knows (`bs::readerTextOf`); else null.
    const char* failure = nullptr;
};

/// An arena with the record that the host reads through the handle.
template <class Record>
struct Result : RequestEnd {
    Record* record = nullptr; ///< Null until a request has ended, and for an empty list.
};

/// The record behind a handle, or null.
template <class Record>
Record* recordOf(Handle handle) {
    const auto result = handles().find<Result<Record>>(handle);
    return result ? result->record : nullptr;
}

/// Registers what `convert(arena)` makes.
template <class Convert>
Handle addResult(HandleType type, Convert convert) {
    using Record = std::remove_pointer_t<std::invoke_result_t<Convert, RecordArena&>>;
    auto result = std::make_shared<Result<Record>>();
    result->record = convert(*result);
    return handles().add(type, std::move(result));
}

/// Registers a record that carries its own handle, and returns it.
template <class Convert>
auto* addRecord(HandleType type, Convert convert) {
    using Record = std::remove_pointer_t<std::invoke_result_t<Convert, RecordArena&>>;
    const Handle handle = addResult(type, convert);
    Record* record = recordOf<Record>(handle);
    record->handle = handle;
    return record;
}

/// Links the records that `convert` makes of the items.
template <class Items, class Convert>
auto* linkedList(const Items& items, Convert convert) {
    decltype(convert(*std::begin(items))) head = nullptr;
    auto** tail = &head;
    for (const auto& item : items) {
        *tail = convert(item);
        tail = &(*tail)->next;
    }
    return head;
}

} // namespace bs::dll
