/// Owns one of the reading engine's stream handles. Any thread may use one.
#pragma once

#include <ust/stream.h>

namespace lq {

class EngineStream {
public:
    explicit EngineStream(int handle) : handle_(handle) {}
    ~EngineStream() { ust_stream_destroyStream(handle_); }
    EngineStream(const EngineStream&) = delete;
    EngineStream& operator=(const EngineStream&) = delete;

    bool isValid() const { return handle_ >= 0; }
    int handle() const { return handle_; }

private:
    int handle_;
};

} // namespace lq
