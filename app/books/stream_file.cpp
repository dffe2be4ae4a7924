#include "books/stream_file.h"

namespace lq {

FileTypes StreamFile::type() const {
    if (mimeType.starts_with("image/"))
        return FileTypes::Image;
    if (mimeType.starts_with("audio/"))
        return FileTypes::Audio;
    if (mimeType == "text/html")
        return FileTypes::Html;
    if (mimeType == "text/xml" || mimeType == "application/smil")
        return FileTypes::Smil;
    return FileTypes::Unknown;
}

void StreamFile::setChunk(std::int64_t index, std::string data) {
    std::string& held = chunks_[index].data;
    bytesHeld_ += std::ssize(data) - std::ssize(held);
    held = std::move(data);
}

void StreamFile::fillFromBody(std::string_view body) {
    chunks_.clear();
    bytesHeld_ = 0;
    size = std::ssize(body);
    for (std::int64_t index = 0; index < chunkCount(); ++index)
        setChunk(index, std::string(body.substr(index * chunkSize, chunkSize)));
}

void StreamFile::dropChunksUnless(const std::function<bool(std::int64_t)>& keep) {
    for (auto chunk = chunks_.begin(); chunk != chunks_.end();) {
        if (keep(chunk->first)) {
            ++chunk;
        } else {
            bytesHeld_ -= std::ssize(chunk->second.data);
            chunk = chunks_.erase(chunk);
        }
    }
}

std::string StreamFile::read(std::int64_t offset, std::int64_t length) {
    const Time now = std::chrono::steady_clock::now();
    std::string bytes;
    bytes.reserve(length);
    while (std::ssize(bytes) < length) {
        const std::int64_t position = offset + std::ssize(bytes);
        Chunk& chunk = chunks_.at(position / chunkSize);
        bytes.append(chunk.data, position % chunkSize, length - std::ssize(bytes));
        chunk.lastRead = now;
    }
    return bytes;
}

void StreamFile::appendTo(std::string& bytes) const {
    bytes.reserve(bytes.size() + bytesHeld_);
    for (const auto& [index, chunk] : chunks_)
        bytes += chunk.data;
}

std::optional<StreamFile::Time> StreamFile::oldestRead() const {
    std::optional<Time> oldest;
    for (const auto& [index, chunk] : chunks_) {
        if (chunk.lastRead && (!oldest || chunk.lastRead < oldest))
            oldest = chunk.lastRead;
    }
    return oldest;
}

} // namespace lq
