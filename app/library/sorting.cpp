#include "library/sorting.h"

#include "shell/text_format.h"

#include <algorithm>
#include <datasync/datasync.h>
#include <set>

namespace lq {
namespace {

/// Works each key out once.
template <typename Item, typename KeyOf>
std::vector<Item> sortedBy(const std::vector<Item>& items, KeyOf keyOf) {
    std::vector<std::pair<decltype(keyOf(*items.front())), std::size_t>> keys;
    for (const Item& item : items)
        keys.emplace_back(keyOf(*item), keys.size());
    std::ranges::sort(keys);
    std::vector<Item> sorted;
    for (const auto& [key, index] : keys)
        sorted.push_back(items[index]);
    return sorted;
}

constexpr std::uint32_t unknownSeconds = UINT32_MAX;

std::uint32_t syncedSecondsSinceRead(const Book& book) {
    return datasync_lumenquill_getSecondsSinceLastRead(book.id.c_str());
}

std::uint32_t metaSeconds(const Book& book, const char* name) {
    return static_cast<std::uint32_t>(std::clamp(leadingNumber(book.meta.value(name)), 0.0, double(unknownSeconds)));
}

std::uint32_t secondsSinceUse(const Book& book) {
    if (const std::uint32_t synced = syncedSecondsSinceRead(book); synced != unknownSeconds)
        return synced;
    const std::uint32_t read = metaSeconds(book, "last_read_seconds");
    return read != 0 ? read : metaSeconds(book, "added_to_db_seconds");
}

/// The engine's dates first; a book that neither the engine nor data sync has dated goes behind the others.
std::uint32_t secondsSinceUseByEngine(const Book& book) {
    constexpr std::uint32_t undated = INT32_MAX;
    if (const std::uint32_t read = metaSeconds(book, "last_read_seconds"); read != 0)
        return read;
    if (const std::uint32_t added = metaSeconds(book, "added_to_db_seconds"); added != 0)
        return added;
    const std::uint32_t synced = syncedSecondsSinceRead(book);
    return synced == unknownSeconds ? undated : synced;
}

} // namespace

Books sortBooksBySorting(const Books& books, SortType type) {
    if (type == SortType::LastRead)
        return sortedBy(books, secondsSinceUse);
    return sortedBy(
        books, [type](const Book& book) { return lowercased(type == SortType::Title ? book.title : book.author); });
}

Books sortLastRead2(const Books& books) {
    return sortedBy(books, secondsSinceUseByEngine);
}

Libraries sortLibraries(const Libraries& libraries) {
    return sortedBy(libraries, [](const LQContentProviderWrap& library) {
        const int group = library.isUserLibrary() ? 0 : library.isDefaultEnabled ? 1 : 2;
        return std::pair(group, lowercased(library.name));
    });
}

Magazines getLibraryMagazinesWithout(Magazines magazines, const Magazines& unwanted) {
    std::set<std::string_view> ids;
    for (const MagazinePtr& magazine : unwanted)
        ids.insert(magazine->id);
    std::erase_if(magazines, [&](const MagazinePtr& magazine) { return ids.contains(magazine->id); });
    return magazines;
}

} // namespace lq
