#pragma once

#include "document/deferred_texts.h"
#include "document/sync_item.h"
#include "foundation/memory_budget.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace ust {

/// Items that stay where they are made, many to a block: a std::deque gives an item larger than 256 bytes a block of
/// its own, and a book may have millions of texts.
template <class T>
class ItemBlocks {
public:
    ItemBlocks() = default;
    ItemBlocks(const ItemBlocks&) = delete;
    ItemBlocks& operator=(const ItemBlocks&) = delete;
    ~ItemBlocks() {
        for (std::size_t item = 0; item < size_; ++item)
            (*this)[item].~T();
    }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == blocks_.size() * perBlock)
            blocks_.push_back(std::make_unique<Slot[]>(perBlock));
        T* item = new (&blocks_[size_ / perBlock][size_ % perBlock].item) T(std::forward<Args>(args)...);
        ++size_;
        return *item;
    }

    T& operator[](std::size_t index) { return blocks_[index / perBlock][index % perBlock].item; }
    std::size_t size() const { return size_; }

private:
    static constexpr std::size_t perBlock = std::max<std::size_t>(1, 16384 / sizeof(T));

    /// Room for an item, which emplace_back makes and the blocks' owner destroys.
    union Slot {
        Slot() {}
        ~Slot() {}
        T item;
    };

    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::size_t size_ = 0;
};

/// Owns the items of one or more trees. They stay where they are, and go all at once with the pool.
class SyncPool {
public:
    template <class T>
    T& make() {
        MemoryBudget::check();
        return std::get<ItemBlocks<T>>(items_).emplace_back();
    }

    /// Makes an item and adds it as the last child of `parent`.
    template <class T>
    T& makeChild(SyncItem& parent) {
        T& item = make<T>();
        parent.addChild(item);
        return item;
    }

    /// A fragment made after the tree was built, with a serial number that SyncItem::reserveSerials kept. Its caller
    /// makes sure that no other thread makes one at once.
    TextFragment& makeLater(std::uint64_t serial) {
        MemoryBudget::check();
        return later_.emplace_back(serial);
    }
    /// The same for a text.
    Text& makeLaterText(std::uint64_t serial) {
        MemoryBudget::check();
        return laterTexts_.emplace_back(serial);
    }

    /// Null when no fragment that was made with the tree has the id.
    TextFragment* findFragment(std::string_view id);

private:
    std::tuple<ItemBlocks<Seq>, ItemBlocks<Par>, ItemBlocks<Text>, ItemBlocks<Audio>, ItemBlocks<TextFragment>> items_;
    /// Kept apart, since the others are in the order of their serial numbers.
    ItemBlocks<TextFragment> later_;
    ItemBlocks<Text> laterTexts_;
};

/// Finds items by the file that they come from and their id in it.
class SyncIndex {
public:
    /// Replaces an earlier entry.
    void set(const std::string& file, std::string id, SyncItem& item);
    /// Registers the texts of a group that wait to be made under their automatic ids. Groups come in the order of
    /// their serial numbers.
    void setWaiting(const std::string& file, const DeferredTexts& texts) { files_[file].waiting.push_back(&texts); }

    /// Null when there is none.
    SyncItem* find(const std::string& file, const std::string& id) const;

    /// A file and id under which the item is registered; both empty when it is not.
    std::pair<std::string, std::string> keyOf(const SyncItem& item) const;

private:
    /// Most items are registered under their automatic ids, which spell their serial numbers: a book of a million
    /// paragraphs would otherwise hold a million strings and table entries for what a sorted list of items tells.
    struct File {
        std::unordered_map<std::string, SyncItem*> named;
        /// Those under their automatic ids, by serial number.
        std::vector<SyncItem*> automatic;
        /// Groups whose texts, which wait to be made, are registered under their automatic ids.
        std::vector<const DeferredTexts*> waiting;

        /// The place of the item of that serial number, or of the one after it.
        std::vector<SyncItem*>::const_iterator placeOf(std::uint64_t serial) const;
        /// The item under that automatic id; the end where there is none.
        std::vector<SyncItem*>::const_iterator findAutomatic(std::string_view id) const;
    };

    std::unordered_map<std::string, File> files_;
};

} // namespace ust
