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

double secondsSinceUse(const Book& book) {
    if (const std::uint32_t synced = datasync_lumenquill_getSecondsSinceLastRead(book.id.c_str()); synced != UINT32_MAX)
        return synced;
    const double read = leadingNumber(book.meta.value("last_read_seconds"));
    return read != 0 ? read : leadingNumber(book.meta.value("added_to_db_seconds"));
}

} // namespace

Books sortBooksBySorting(const Books& books, SortType type) {
    if (type == SortType::LastRead)
        return sortedBy(books, secondsSinceUse);
    return sortedBy(
        books, [type](const Book& book) { return lowercased(type == SortType::Title ? book.title : book.author); });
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
