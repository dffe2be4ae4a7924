#include "books/stream_cache.h"

#include "platform/folders.h"

#include <glibmm/base64.h>
#include <glibmm/checksum.h>

#include <algorithm>

namespace lq {
namespace {

namespace fs = std::filesystem;

std::string prefixOf(const std::string& bookId) {
    return "st_" + safeFileName(bookId) + '_';
}

std::string keyOf(const std::string& localPath) {
    Glib::Checksum checksum(Glib::Checksum::CHECKSUM_SHA256);
    checksum.update(localPath);
    gsize length = Glib::Checksum::get_length(Glib::Checksum::CHECKSUM_SHA256);
    std::string digest(length, '\0');
    checksum.get_digest(reinterpret_cast<guint8*>(digest.data()), &length);

    std::string key = Glib::Base64::encode(digest);
    for (const auto& [from, to] : {std::pair{'/', '_'}, {'+', '-'}, {'=', '.'}})
        std::ranges::replace(key, from, to);
    return key;
}

const char* mimeTypeOf(FileTypes type) {
    switch (type) {
    case FileTypes::Html:
        return "text/html";
    case FileTypes::Smil:
        return "application/smil";
    case FileTypes::Image:
        return "image/*";
    case FileTypes::Audio:
        return "audio/*";
    default:
        return "application/unknown";
    }
}

} // namespace

fs::path StreamCache::cacheFilePath(const std::string& bookId, const std::string& localPath) const {
    return folder_ / (prefixOf(bookId) + keyOf(localPath) + "..bi1");
}

bool StreamCache::loadStoredFile(StreamFile& file) const {
    const fs::path path = cacheFilePath(file.bookId, file.localPath);
    const std::optional<std::string> stored = readFile(path);
    if (!stored || stored->size() < 2)
        return false;
    file.fillFromBody(std::string_view(*stored).substr(1));
    file.mimeType = mimeTypeOf(FileTypes{stored->front()});

    std::error_code error;
    last_write_time(path, fs::file_time_type::clock::now(), error);
    if (error)
        g_message("%s: %s", path.c_str(), error.message().c_str());
    return true;
}

bool StreamCache::storeFile(const StreamFile& file) const {
    if (!file.isComplete()) {
        g_debug("File: %s not fully available OR incorrect size. Will not store.", file.localPath.c_str());
        return false;
    }
    std::string stored(1, static_cast<char>(file.type()));
    file.appendTo(stored);
    return replaceFile(cacheFilePath(file.bookId, file.localPath), stored);
}

void StreamCache::deleteStoredItemsOfBookWithId(const std::string& bookId) const {
    // The length tells the book "12" from the book "12_3".
    const std::size_t length = cacheFilePath(bookId, "").native().size();
    const std::string prefix = prefixOf(bookId);
    deleteItemsIf([&](const fs::path& item) {
        return item.native().size() == length && item.filename().native().starts_with(prefix);
    });
}

void StreamCache::deleteOldItems() const {
    const auto oldestKept = fs::file_time_type::clock::now() - std::chrono::days(30);
    deleteItemsIf([&](const fs::path& item) {
        std::error_code error;
        return last_write_time(item, error) < oldestKept && !error;
    });
}

void StreamCache::deleteItemsIf(const std::function<bool(const fs::path&)>& unwanted) const {
    std::error_code listingError;
    for (fs::directory_iterator entry(folder_, listingError), end; entry != end; entry.increment(listingError)) {
        const std::string name = entry->path().filename();
        std::error_code error;
        if (name.starts_with("st") && name.ends_with(".bi1") && entry->is_regular_file(error) && unwanted(*entry))
            remove(entry->path(), error);
        if (error)
            g_message("Error deleting %s: %s", entry->path().c_str(), error.message().c_str());
    }
}

} // namespace lq
