#include "document/sync_pool.h"

#include <algorithm>
#include <charconv>

namespace ust {

TextFragment* SyncPool::findFragment(std::string_view id) {
    std::uint64_t serial = 0;
    std::from_chars(id.begin(), id.end(), serial, 16);
    // They were made in the order of their serial numbers.
    auto& fragments = std::get<std::deque<TextFragment>>(items_);
    const auto found = std::ranges::lower_bound(fragments, serial, {}, &SyncItem::serial);
    return found != fragments.end() && found->id() == id ? &*found : nullptr;
}

SyncItem* SyncIndex::find(const std::string& file, const std::string& id) const {
    const auto ids = files_.find(file);
    if (ids == files_.end())
        return nullptr;
    const auto found = ids->second.find(id);
    return found == ids->second.end() ? nullptr : found->second;
}

std::pair<std::string, std::string> SyncIndex::keyOf(const SyncItem& item) const {
    for (const auto& [file, ids] : files_) {
        for (const auto& [id, registered] : ids) {
            if (registered == &item)
                return {file, id};
        }
    }
    return {};
}

} // namespace ust
