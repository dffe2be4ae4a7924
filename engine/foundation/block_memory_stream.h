#pragma once

#include "foundation/ustream.h"

#include <vector>

namespace ust {

/// Makes a forward-only stream seekable by keeping the blocks that were used last. A seek back to a block that is gone
/// reads the source again from its start, unless the source can jump there.
class blockMemoryStream : public ustream {
public:
    explicit blockMemoryStream(StreamPtr source, int blockSize = 1 << 20, int blockCount = 10)
        : source_(std::move(source)), blockSize_(blockSize), blockCount_(blockCount) {}

    bool open() override;
    bool isOpen() override { return !blocks_.empty() && source_->isOpen(); }
    void close() override;
    bool seek(std::int64_t offset, Whence whence = Whence::Start) override;
    std::int64_t len() override { return source_->len(); }
    std::int64_t tell() override { return position_; }
    std::int64_t read(void* buffer, std::int64_t length) override;
    bool failed() const override { return source_->failed(); }
    bool isRemote() const override { return source_->isRemote(); }
    bool seeksCheaply() const override { return source_->seeksCheaply(); }

private:
    struct Block {
        std::int64_t start = 0;
        std::vector<char> data;

        bool holds(std::int64_t position) const { return position >= start && position - start < std::ssize(data); }
    };

    const Block* blockHolding(std::int64_t position);
    bool bringSourceBefore(std::int64_t position);
    bool loadNextBlock();

    StreamPtr source_;
    int blockSize_;
    int blockCount_;
    /// The most recently used first.
    std::vector<Block> blocks_;
    std::int64_t position_ = 0;
};

} // namespace ust
