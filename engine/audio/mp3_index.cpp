#include "audio/mp3_index.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string_view>

namespace ust {
namespace {

constexpr double secondsBetweenPlaces = 1;
constexpr std::size_t mostCachedFiles = 1024;
/// Enough to get past the silence with which files begin alike.
constexpr int framesInFingerprint = 512;

std::size_t fingerprint(Mp3FrameReader& reader) {
    std::size_t hash = 0;
    for (int i = 0; i < framesInFingerprint; ++i) {
        const auto frame = reader.next();
        if (!frame)
            break;
        const std::string_view bytes(reinterpret_cast<const char*>(frame->bytes.data()), frame->bytes.size());
        hash = hash * 31 + std::hash<std::string_view>{}(bytes);
    }
    return hash;
}

} // namespace

std::shared_ptr<Mp3Index> Mp3Index::forFile(Mp3FrameReader& reader, std::int64_t firstFrameOffset,
                                            std::int64_t fileSize) {
    static std::mutex mutex;
    static std::map<std::tuple<std::int64_t, std::int64_t, std::size_t>, std::shared_ptr<Mp3Index>> cache;

    reader.moveTo(firstFrameOffset);
    const std::tuple key(fileSize, firstFrameOffset, fingerprint(reader));
    const std::lock_guard lock(mutex);
    if (cache.size() >= mostCachedFiles)
        cache.clear();
    auto& index = cache[key];
    if (!index)
        index = std::make_shared<Mp3Index>(firstFrameOffset);
    return index;
}

Mp3Place Mp3Index::placeBefore(double seconds, Mp3FrameReader& reader) {
    const std::lock_guard lock(mutex_);
    scanTo(seconds, reader);
    return *std::prev(std::ranges::upper_bound(places_.begin() + 1, places_.end(), seconds, {}, &Mp3Place::seconds));
}

double Mp3Index::duration(Mp3FrameReader& reader) {
    const std::lock_guard lock(mutex_);
    scanTo(std::numeric_limits<double>::infinity(), reader);
    return scannedSeconds_;
}

void Mp3Index::scanTo(double seconds, Mp3FrameReader& reader) {
    if (complete_ || scannedSeconds_ >= seconds)
        return;
    reader.moveTo(places_.back().offset);
    scannedSeconds_ = places_.back().seconds;
    while (scannedSeconds_ < seconds) {
        const auto frame = reader.next();
        if (!frame) {
            complete_ = !reader.failed();
            return;
        }
        if (scannedSeconds_ >= places_.back().seconds + secondsBetweenPlaces)
            places_.push_back({frame->offset, scannedSeconds_});
        scannedSeconds_ += frame->info.seconds();
    }
}

} // namespace ust
