#include "reader/stream_registry.h"

#include <glib.h>
#include <ust/gobject_ptr.h>
#include <ust/stream.h>

#include <functional>
#include <mutex>
#include <unordered_map>

namespace lq {
namespace {

class Registry {
public:
    int add(int handle, std::shared_ptr<Stream> stream) {
        const std::scoped_lock lock(mutex_);
        streams_[handle] = std::move(stream);
        return handle;
    }

    std::shared_ptr<Stream> find(int handle) {
        const std::scoped_lock lock(mutex_);
        const auto found = streams_.find(handle);
        return found == streams_.end() ? nullptr : found->second;
    }

    std::shared_ptr<Stream> remove(int handle) {
        const std::scoped_lock lock(mutex_);
        auto entry = streams_.extract(handle);
        return entry ? std::move(entry.mapped()) : nullptr;
    }

private:
    std::mutex mutex_;
    std::unordered_map<int, std::shared_ptr<Stream>> streams_;
};

Registry& registry() {
    static auto* const streams = new Registry; // The engine may still close streams while the process ends.
    return *streams;
}

/// The call is made outside the registry's lock, since a stream may wait for the network.
template <typename Operation>
auto withStream(int handle, Operation operation) {
    const std::shared_ptr<Stream> stream = registry().find(handle);
    return stream ? operation(*stream) : decltype(operation(*stream)){};
}

void registerCallbacks() {
    ust_stream_setOnOpen([](int handle) { return withStream(handle, std::mem_fn(&Stream::open)); });
    ust_stream_setOnIsOpen([](int handle) { return withStream(handle, std::mem_fn(&Stream::isOpen)); });
    ust_stream_setOnSize([](int handle) { return withStream(handle, std::mem_fn(&Stream::size)); });
    ust_stream_setOnTell([](int handle) { return withStream(handle, std::mem_fn(&Stream::tell)); });
    ust_stream_setOnClose([](int handle) {
        if (const auto stream = registry().remove(handle))
            stream->close();
    });
    ust_stream_setOnSeek([](int handle, std::int64_t offset, int origin) {
        return withStream(handle, [&](Stream& stream) { return stream.seek(offset, SeekOrigin{origin}); });
    });
    ust_stream_setOnRead([](int handle, void* buffer, std::uint64_t length) {
        return withStream(handle, [&](Stream& stream) { return stream.read({static_cast<char*>(buffer), length}); });
    });
    ust_stream_setOnWrite([](int handle, const void* data, std::uint64_t length) -> int {
        return withStream(handle, [&](Stream& stream) {
            return stream.write({static_cast<const char*>(data), length});
        });
    });
    ust_urlencoding_setOnUrlEncode(onUrlEncode);
}

} // namespace

void registerHostStreamCallbacks() {
    static std::once_flag registered;
    std::call_once(registered, registerCallbacks);
}

int lendReadStream(std::shared_ptr<Stream> stream) {
    return registry().add(ust_stream_newReadStream(), std::move(stream));
}

StreamHandle StreamHandle::reading(std::string bytes) {
    return StreamHandle(lendReadStream(std::make_shared<NSDataReadStream>(std::move(bytes))));
}

StreamHandle StreamHandle::writingTo(std::shared_ptr<Stream> stream) {
    return {registry().add(ust_stream_newWriteStream(), std::move(stream)), true};
}

StreamHandle::~StreamHandle() {
    // The engine closes only the streams that it reads.
    if (writes_)
        registry().remove(handle_);
    if (*this)
        ust_stream_destroyStream(handle_);
}

int onUrlEncode(const char* text, char* buffer, unsigned bufferLength, int decode) {
    const ust::Owned<char, g_free> converted(
        decode ? g_uri_unescape_string(text, nullptr)
               : g_uri_escape_string(text, G_URI_RESERVED_CHARS_ALLOWED_IN_PATH, false));
    // What is decoded names a file or an entry of a book, whose name is bytes that need not be UTF-8.
    if (!converted)
        return 0;
    const std::string_view result = converted.get();
    return static_cast<int>(buffer ? result.copy(buffer, bufferLength) : result.size());
}

} // namespace lq
