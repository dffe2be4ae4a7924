#include "foundation/stream_handles.h"

#include "foundation/host_io.h"

#include <atomic>
#include <map>
#include <mutex>

namespace ust {
namespace {

template <class Stream>
class HandleTable {
public:
    /// Never destroyed: the host's callbacks may be gone by the time statics are.
    static HandleTable& instance() {
        static auto* table = new HandleTable;
        return *table;
    }

    int add(int handle, std::shared_ptr<Stream> stream) {
        const std::lock_guard lock(mutex_);
        streams_.emplace(handle, std::move(stream));
        return handle;
    }

    std::shared_ptr<Stream> find(int handle) {
        const std::lock_guard lock(mutex_);
        const auto found = streams_.find(handle);
        return found == streams_.end() ? nullptr : found->second;
    }

    /// Hands the stream out, so that its destructor, which may call the host, runs outside the lock.
    std::shared_ptr<Stream> take(int handle) {
        const std::lock_guard lock(mutex_);
        auto entry = streams_.extract(handle);
        return entry ? std::move(entry.mapped()) : nullptr;
    }

private:
    std::mutex mutex_;
    std::map<int, std::shared_ptr<Stream>> streams_;
};

using ReadTable = HandleTable<ustream>;
using WriteTable = HandleTable<serializer::Writer>;

int nextHandle() {
    static std::atomic<int> counter = 0;
    return counter++;
}

} // namespace

int addReadStream(StreamPtr stream) {
    return ReadTable::instance().add(nextHandle(), std::move(stream));
}

int addWriteStream(std::shared_ptr<serializer::Writer> writer) {
    return WriteTable::instance().add(nextHandle(), std::move(writer));
}

int addHostReadStream() {
    const int handle = nextHandle();
    return ReadTable::instance().add(handle, std::make_shared<ReadStreamWrapper>(handle));
}

int addHostWriteStream() {
    const int handle = nextHandle();
    return WriteTable::instance().add(handle, std::make_shared<WriteStreamWrapper>(handle));
}

StreamPtr lookupReadStream(int handle) {
    return ReadTable::instance().find(handle);
}

std::shared_ptr<serializer::Writer> lookupWriteStream(int handle) {
    return WriteTable::instance().find(handle);
}

bool removeStream(int handle) {
    return takeReadStream(handle) || WriteTable::instance().take(handle);
}

StreamPtr takeReadStream(int handle) {
    return ReadTable::instance().take(handle);
}

} // namespace ust
