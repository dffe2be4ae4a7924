#include "document/sync_pool.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace ust {

TextFragment* SyncPool::findFragment(std::string_view id) {
    std::uint64_t serial = 0;
    std::from_chars(id.begin(), id.end(), serial, 16);
    // They were made in the order of their serial numbers.
    auto& fragments = std::get<ItemBlocks<TextFragment>>(items_);
    std::size_t first = 0;
    for (std::size_t count = fragments.size(); count > 0;) {
        const std::size_t half = count / 2;
        if (fragments[first + half].serial() < serial) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first != fragments.size() && fragments[first].id() == id ? &fragments[first] : nullptr;
}

namespace {

/// The serial number that an automatic id spells; none for an id of another form.
std::optional<std::uint64_t> serialOf(std::string_view id) {
    std::uint64_t serial = 0;
    if (id.size() != 16 || std::from_chars(id.data(), id.data() + id.size(), serial, 16).ptr != id.data() + id.size())
        return std::nullopt;
    return serial;
}

bool isAutomaticIdOf(std::string_view id, const SyncItem& item) {
    const auto digits = item.serialDigits();
    return item.serial() != 0 && id == std::string_view(digits.data(), digits.size());
}

} // namespace

std::vector<SyncItem*>::const_iterator SyncIndex::File::placeOf(std::uint64_t serial) const {
    return std::ranges::lower_bound(automatic, serial, {}, &SyncItem::serial);
}

std::vector<SyncItem*>::const_iterator SyncIndex::File::findAutomatic(std::string_view id) const {
    const auto serial = serialOf(id);
    if (!serial)
        return automatic.end();
    const auto found = placeOf(*serial);
    return found != automatic.end() && isAutomaticIdOf(id, **found) ? found : automatic.end();
}

void SyncIndex::set(const std::string& file, std::string id, SyncItem& item) {
    File& entries = files_[file];
    if (isAutomaticIdOf(id, item)) {
        entries.named.erase(id);
        // Items are mostly registered in the order in which they were made.
        if (entries.automatic.empty() || entries.automatic.back()->serial() < item.serial()) {
            entries.automatic.push_back(&item);
        } else if (const auto place = entries.placeOf(item.serial()); (*place)->serial() != item.serial()) {
            entries.automatic.insert(place, &item);
        }
        return;
    }
    if (const auto automatic = entries.findAutomatic(id); automatic != entries.automatic.end())
        entries.automatic.erase(automatic);
    entries.named[std::move(id)] = &item;
}

SyncItem* SyncIndex::find(const std::string& file, const std::string& id) const {
    const auto entries = files_.find(file);
    if (entries == files_.end())
        return nullptr;
    if (const auto found = entries->second.named.find(id); found != entries->second.named.end())
        return found->second;
    if (const auto automatic = entries->second.findAutomatic(id); automatic != entries->second.automatic.end())
        return *automatic;
    const auto serial = serialOf(id);
    const DeferredTexts* texts = serial ? DeferredTexts::keeping(entries->second.waiting, *serial) : nullptr;
    // Made first, where they wait.
    Text* found = nullptr;
    if (texts) {
        texts->group().forEachChild<Text>([&](Text& text) {
            found = text.serial() == *serial && isAutomaticIdOf(id, text) ? &text : nullptr;
            return !found;
        });
    }
    return found;
}

std::pair<std::string, std::string> SyncIndex::keyOf(const SyncItem& item) const {
    for (const auto& [file, entries] : files_) {
        for (const auto& [id, registered] : entries.named) {
            if (registered == &item)
                return {file, id};
        }
        const auto place = entries.placeOf(item.serial());
        const DeferredTexts* texts = DeferredTexts::keeping(entries.waiting, item.serial());
        if ((place != entries.automatic.end() && *place == &item) ||
            (texts && item.as<Text>() && item.parent() == &texts->group())) {
            const auto digits = item.serialDigits();
            return {file, std::string(digits.data(), digits.size())};
        }
    }
    return {};
}

} // namespace ust
