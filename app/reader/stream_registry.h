/// Connects the engine's stream handles to the application's streams. Any thread may call these.
#pragma once

#include "reader/host_stream.h"

#include <memory>

namespace lq {

/// Gives the engine the stream callbacks and the URL coder, once in the process.
void registerHostStreamCallbacks();

/// Returns a new read handle for the stream. The registry lets go of the stream when the engine closes it.
int lendReadStream(std::shared_ptr<Stream> stream);

/// Owns an engine stream handle.
class StreamHandle {
public:
    /// Takes over a handle of the engine's own, such as a file's; -1 stands for none.
    explicit StreamHandle(int handle) : handle_(handle) {}
    static StreamHandle reading(std::string bytes);
    static StreamHandle writingTo(std::shared_ptr<Stream> stream);

    ~StreamHandle();
    StreamHandle(const StreamHandle&) = delete;
    StreamHandle& operator=(const StreamHandle&) = delete;

    explicit operator bool() const { return handle_ >= 0; }
    int get() const { return handle_; }

private:
    StreamHandle(int handle, bool writes) : handle_(handle), writes_(writes) {}

    int handle_;
    bool writes_ = false;
};

/// Percent-encodes a URL path, or decodes it. Copies no terminating zero. Without a buffer it gives the full length,
/// and 0 when the text cannot be converted.
int onUrlEncode(const char* text, char* buffer, unsigned bufferLength, int decode);

} // namespace lq
