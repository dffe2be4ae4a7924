#pragma once

#include "document/sync_item.h"
#include "foundation/memory_budget.h"

#include <deque>
#include <tuple>
#include <unordered_map>

namespace ust {

/// Owns the items of one or more trees. They stay where they are, and go all at once with the pool.
class SyncPool {
public:
    template <class T>
    T& make() {
        MemoryBudget::check();
        return std::get<std::deque<T>>(items_).emplace_back();
    }

    /// Makes an item and adds it as the last child of `parent`.
    template <class T>
    T& makeChild(SyncItem& parent) {
        T& item = make<T>();
        parent.addChild(item);
        return item;
    }

    /// Null when no fragment of this pool has the id.
    TextFragment* findFragment(std::string_view id);

private:
    std::tuple<std::deque<Seq>, std::deque<Par>, std::deque<Text>, std::deque<Audio>, std::deque<TextFragment>> items_;
};

/// Finds items by the file that they come from and their id in it.
class SyncIndex {
public:
    /// Replaces an earlier entry.
    void set(const std::string& file, std::string id, SyncItem& item) { files_[file][std::move(id)] = &item; }

    /// Null when there is none.
    SyncItem* find(const std::string& file, const std::string& id) const;

    /// A file and id under which the item is registered; both empty when it is not.
    std::pair<std::string, std::string> keyOf(const SyncItem& item) const;

private:
    std::unordered_map<std::string, std::unordered_map<std::string, SyncItem*>> files_;
};

} // namespace ust
