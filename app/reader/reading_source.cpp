#include "reader/reading_source.h"

#include "reader/mime_types.h"

#include <algorithm>

namespace lq {

const BookLocation* ReadingSource::getLocalLocation() const {
    auto found = std::ranges::find_if(locations, [](const BookLocation& location) {
        return location.exists && !isStreamingContent(location.mimeType);
    });
    if (found == locations.end())
        found = std::ranges::find_if(locations, &BookLocation::exists);
    return found == locations.end() ? nullptr : &*found;
}

const char* ReadingSource::getMetaNvpValue(const std::string& name) const {
    const auto found = meta.find(name);
    return found == meta.end() ? nullptr : found->second.c_str();
}

} // namespace lq
