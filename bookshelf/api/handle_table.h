/// The process's one map from handles to what they own. Any thread may call it.
#pragma once

#include <bookshelf/handle.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace bs::dll {

/// What a handle owns. It is destroyed once the handle is released and no call is using it.
struct HandleData {
    virtual ~HandleData() = default;
};

/// The engine's own value behind a book, magazine or issue record.
template <class T>
struct Value : HandleData {
    explicit Value(T held) : value(std::move(held)) {}
    const T value;
};

class HandleTable {
public:
    Handle add(HandleType type, std::shared_ptr<HandleData> object);

    /// Null unless the handle is live, has the type under which it was added, and owns a `T`.
    template <class T = HandleData>
    std::shared_ptr<T> find(Handle handle) const {
        return std::dynamic_pointer_cast<T>(findAny(handle));
    }

    void release(Handle handle);

    /// Releases every handle, and starts the ids from 0 again.
    void clear();

    /// In order of id. A released id has the type None.
    std::vector<Handle> list(bool includeReleased) const;

private:
    struct Entry {
        HandleType type;
        std::shared_ptr<HandleData> object;
    };

    std::shared_ptr<HandleData> findAny(Handle handle) const;

    mutable std::mutex mutex_;
    std::map<unsigned, Entry> live_; ///< Any other id below `nextId_` has been released.
    unsigned nextId_ = 0;
};

HandleTable& handles();

/// The value behind a record's handle, or null.
template <class T>
std::shared_ptr<const T> valueOf(Handle handle) {
    const auto entry = handles().find<Value<T>>(handle);
    return entry ? std::shared_ptr<const T>(entry, &entry->value) : nullptr;
}

} // namespace bs::dll
