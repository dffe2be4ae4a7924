#include "books/import_turns.h"

#include <algorithm>

namespace lq {

void ImportTurns::tried() {
    ++tried_;
    std::vector<std::function<void()>> due;
    std::erase_if(waiting_, [&](auto& waiting) {
        if (waiting.first > tried_)
            return false;
        due.push_back(std::move(waiting.second));
        return true;
    });
    for (const std::function<void()>& then : due)
        then();
}

void ImportTurns::afterHandedSince(std::size_t mark, std::function<void()> then) {
    if (handed_ == mark || tried_ >= handed_)
        return then();
    waiting_.emplace_back(handed_, std::move(then));
}

} // namespace lq
