/// What is in memory of one resource of a streamed book: the chunks that have arrived so far. It has no lock of its
/// own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lq {

/// The values are the first byte of a cache file.
enum class FileTypes : char { Html = 1, Smil = 2, Image = 3, Audio = 4, Unknown = 5 };

class StreamFile {
public:
    using Time = std::chrono::steady_clock::time_point;
    static constexpr std::int64_t chunkSize = 131'072;

    FileTypes type() const;

    /// The chunks that hold a byte. Only those that have arrived take memory, whatever size a server claims.
    std::int64_t chunkCount() const { return size / chunkSize + (size % chunkSize != 0); }
    std::int64_t chunkLength(std::int64_t index) const { return std::min(chunkSize, size - index * chunkSize); }
    bool hasChunk(std::int64_t index) const { return chunks_.contains(index); }
    void setChunk(std::int64_t index, std::string data);
    void fillFromBody(std::string_view body);
    void dropChunksUnless(const std::function<bool(std::int64_t index)>& keep);

    /// Every chunk of the range must be there.
    std::string read(std::int64_t offset, std::int64_t length);
    /// The chunks that are there, in order, added to `bytes`.
    void appendTo(std::string& bytes) const;

    std::int64_t bytesHeld() const { return bytesHeld_; }
    bool isComplete() const { return size > 0 && bytesHeld_ == size; }
    /// The earliest of the times at which each chunk was last read.
    std::optional<Time> oldestRead() const;

    std::string url;
    /// These two name the cache file.
    std::string bookId;
    std::string localPath;
    /// 0 and empty until they are known.
    std::int64_t size = 0;
    std::string mimeType;

private:
    struct Chunk {
        std::string data;
        std::optional<Time> lastRead;
    };

    std::map<std::int64_t, Chunk> chunks_;
    std::int64_t bytesHeld_ = 0;
};

} // namespace lq
