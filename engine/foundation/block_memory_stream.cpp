#include "foundation/block_memory_stream.h"

#include "foundation/zip_archive.h"

#include <algorithm>

namespace ust {

bool blockMemoryStream::open() {
    position_ = 0;
    blocks_.resize(blockCount_);
    return source_->ensureOpen();
}

void blockMemoryStream::close() {
    source_->close();
    blocks_.clear();
    position_ = 0;
}

bool blockMemoryStream::seek(std::int64_t offset, Whence whence) {
    const std::int64_t target = whence == Whence::Start ? offset
                                : whence == Whence::End ? len() - std::abs(offset)
                                                        : position_ + offset;
    if (!isOpen() || target < 0 || target > len())
        return false;
    position_ = target;
    return true;
}

std::int64_t blockMemoryStream::read(void* buffer, std::int64_t length) {
    std::int64_t total = 0;
    while (total < length) {
        const Block* block = blockHolding(position_);
        if (!block)
            break;
        const std::int64_t offset = position_ - block->start;
        const std::int64_t count = std::min(length - total, std::ssize(block->data) - offset);
        std::copy_n(block->data.data() + offset, count, static_cast<char*>(buffer) + total);
        position_ += count;
        total += count;
    }
    return total;
}

const blockMemoryStream::Block* blockMemoryStream::blockHolding(std::int64_t position) {
    const auto cached = std::ranges::find_if(blocks_, [&](const Block& block) { return block.holds(position); });
    if (cached != blocks_.end()) {
        std::rotate(blocks_.begin(), cached, cached + 1);
        return &blocks_.front();
    }
    if (!isOpen() || (position >= len() && len() > 0) || !bringSourceBefore(position))
        return nullptr;
    while (loadNextBlock()) {
        if (blocks_.front().holds(position))
            return &blocks_.front();
    }
    return nullptr;
}

bool blockMemoryStream::bringSourceBefore(std::int64_t position) {
    const std::int64_t blockStart = position - position % blockSize_;
    if (source_->tell() == blockStart)
        return true;
    if (auto* entry = dynamic_cast<zipStream*>(source_.get()); entry && entry->jumpTo(blockStart))
        return true;
    if (source_->tell() <= position)
        return true;
    source_->close();
    return source_->open();
}

bool blockMemoryStream::loadNextBlock() {
    std::rotate(blocks_.begin(), blocks_.end() - 1, blocks_.end());
    Block& block = blocks_.front();
    block.start = source_->tell();
    block.data.resize(blockSize_);
    block.data.resize(source_->readFully(block.data.data(), blockSize_));
    return !block.data.empty();
}

} // namespace ust
