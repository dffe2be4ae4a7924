#include "books/cursor_place.h"

#include <algorithm>

namespace lq {

std::optional<std::size_t> cursorAfterChange(const Books& before, const Books& after,
                                             std::optional<std::size_t> cursor) {
    if (after.empty())
        return std::nullopt;
    const std::size_t last = after.size() - 1;
    if (!cursor || *cursor >= before.size())
        return std::min(cursor.value_or(0), last);
    const auto placeOf = [&](const Book& book) -> std::optional<std::size_t> {
        const auto found =
            std::ranges::find_if(after, [&](const BookPtr& listed) { return isSameCopy(*listed, book); });
        return found == after.end() ? std::nullopt : std::optional(static_cast<std::size_t>(found - after.begin()));
    };
    if (const auto place = placeOf(*before[*cursor]))
        return place;
    // Another copy of the book, such as the one that a download or an import has put in the place of the copy listed.
    const auto sameBook = std::ranges::find(after, before[*cursor]->id, &Book::id);
    if (sameBook != after.end())
        return sameBook - after.begin();
    const std::size_t at = *cursor;
    for (std::size_t distance = 1; distance < before.size(); ++distance) {
        if (at + distance < before.size())
            if (const auto place = placeOf(*before[at + distance]))
                return place;
        if (distance <= at)
            if (const auto place = placeOf(*before[at - distance]))
                return place;
    }
    return std::min(at, last);
}

} // namespace lq
