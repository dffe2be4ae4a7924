#pragma once

#include "foundation/ustream.h"

namespace ust {

/// For finding faults in a host's stream: runs every operation on two streams, answers as the first, and logs where
/// they differ.
class ustreamComparer : public ustream {
public:
    ustreamComparer(StreamPtr first, StreamPtr second) : stream1_(std::move(first)), stream2_(std::move(second)) {}
    ~ustreamComparer() override { ustreamComparer::close(); }

    bool open() override;
    bool isOpen() override;
    void close() override;
    bool seek(std::int64_t offset, Whence whence = Whence::Start) override;
    std::int64_t len() override;
    std::int64_t tell() override;
    std::int64_t read(void* buffer, std::int64_t length) override;
    bool failed() const override { return stream1_->failed(); }

private:
    StreamPtr stream1_;
    StreamPtr stream2_;
};

} // namespace ust
