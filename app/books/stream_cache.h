/// The complete resources of streamed books on disk, one file each: a type byte, then the resource. A failure only
/// means that the resource is fetched again. Any thread may call these.
#pragma once

#include "books/stream_file.h"

#include <filesystem>

namespace lq {

class StreamCache {
public:
    explicit StreamCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::filesystem::path cacheFilePath(const std::string& bookId, const std::string& localPath) const;

    /// Fills the file from what was stored under its book and local path, which then counts as used today.
    bool loadStoredFile(StreamFile& file) const;
    /// False when the file is not complete, or cannot be written.
    bool storeFile(const StreamFile& file) const;

    void deleteStoredItemsOfBookWithId(const std::string& bookId) const;
    /// Deletes what has not been used for 30 days.
    void deleteOldItems() const;

private:
    void deleteItemsIf(const std::function<bool(const std::filesystem::path&)>& unwanted) const;

    std::filesystem::path folder_;
};

} // namespace lq
