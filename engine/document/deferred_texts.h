/// The texts of a group of short lines, made when they are first reached, and the lists of events that know such a
/// group by one entry. A plain text of a million lines would otherwise hold a text item, its pieces and a place in
/// every list for each line as it opens, some hundreds of bytes for a line of a few.
#pragma once

#include "document/sync_item.h"
#include "foundation/text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ust {

class Document;
struct ManifestItem;
class SyncPool;

/// The lines of one group of a plain text, each a text with its pieces. They are counted while the book is built, and
/// made when something first reaches them, with the serial numbers and the places in the count that they would have
/// had. Only lines that are no longer than a long paragraph wait (Document::longParagraphBytes), so that every piece
/// of a line is made with it.
class DeferredTexts final : public DeferredChildren {
public:
    /// How many of each kind the group makes.
    struct Counts {
        std::uint32_t texts = 0;
        /// By TextFragment::Types: paragraphs, sentences, words, and at 4 separators.
        std::uint32_t fragments[5] = {};

        std::uint32_t all() const { return texts + fragments[0] + fragments[1] + fragments[2] + fragments[4]; }
    };

    /// `lines` is the group's stretch of the text that the document keeps; the first line reads without the space
    /// that stands for the line break before it where `firstOfSection`. `firstSerial` starts those kept for it.
    DeferredTexts(Document& document, SyncItem& group, const ManifestItem* manifestItem, std::string_view lines,
                  bool firstOfSection, Counts counts, std::uint64_t firstSerial)
        : document_(document), group_(group), manifestItem_(manifestItem), lines_(lines), counts_(counts),
          firstSerial_(firstSerial), firstOfSection_(firstOfSection) {}

    void make(SyncItem& parent) override;
    /// Makes the texts in `pool` as the children of `holder`, an item outside every tree: texts that read and show as
    /// the group's will, for a pass that measures them and leaves the group waiting.
    void makeInto(SyncPool& pool, SyncItem& holder) const;
    std::uint32_t count() const override { return counts_.all(); }
    const Counts& counts() const { return counts_; }

    /// The sequence whose children wait to be made.
    SyncItem& group() const { return group_; }
    std::uint64_t firstSerial() const { return firstSerial_; }
    /// Of groups, or pointers to them, in the order of their first serial numbers, the one that kept the serial number
    /// for its texts; null where none did.
    template <class Groups>
    static const DeferredTexts* keeping(const Groups& groups, std::uint64_t serial) {
        const auto after = std::ranges::upper_bound(groups, serial, {}, &DeferredTexts::firstSerial);
        if (after == std::ranges::begin(groups))
            return nullptr;
        const DeferredTexts* texts = nullptr;
        if constexpr (std::is_pointer_v<std::ranges::range_value_t<Groups>>)
            texts = *std::prev(after);
        else
            texts = &*std::prev(after);
        return serial - texts->firstSerial() < texts->count() ? texts : nullptr;
    }
    /// The event number of the first text, or 0 while the book is not counted. Set by Document::calcTotals.
    std::uint32_t firstIndex() const { return firstIndex_; }
    void setFirstIndex(std::uint32_t index) { firstIndex_ = index; }
    /// The seconds of audio before the texts.
    double audioTime() const { return audioTime_; }
    void setAudioTime(double time) { audioTime_ = time; }

    /// Gives each line that is not blank in turn to `visit(line, first)`, where `first` tells the first of its
    /// section, which reads without the space that stands for the line break before the others.
    template <class Visit>
    void forEachLine(Visit visit) const {
        forEachLine(lines_, firstOfSection_, visit);
    }
    /// Gives `visit` the content of each text in turn, as it will read once made.
    template <class Visit>
    void forEachContent(Visit visit) const {
        forEachLine([&](std::string_view line, bool first) { visit(contentOf(line, first)); });
    }
    /// The content of the text of a line: the line break before it stays with it as a space, unless it is the first
    /// of its section, and its spaces are made one.
    static std::string contentOf(std::string_view line, bool first);
    /// Gives the text of a line that content, and where the line leaves out white space at its ends, as a line made at
    /// once does.
    static void setContent(Text& text, std::string_view line, bool first);

    template <class Visit>
    static void forEachLine(std::string_view lines, bool firstOfSection, Visit visit) {
        bool first = firstOfSection;
        for (std::size_t start = 0; start < lines.size();) {
            const std::size_t end = std::min(lines.find('\n', start), lines.size());
            const std::string_view line = lines.substr(start, end - start);
            start = end + 1;
            // A blank line only parts the paragraphs around it.
            if (!isBlank(line)) {
                visit(line, first);
                first = false;
            }
        }
    }

private:
    Document& document_;
    SyncItem& group_;
    const ManifestItem* manifestItem_;
    std::string_view lines_;
    const Counts counts_;
    const std::uint64_t firstSerial_;
    double audioTime_ = 0;
    std::uint32_t firstIndex_ = 0;
    const bool firstOfSection_;
};

/// What a list orders its entries by. A waiting group's is that of its first entry.
struct EventKey {
    std::uint32_t index = 0;
    double audioTime = 0;
    bool isClip = false;
    /// The event, or the group that waits.
    const SyncItem* item = nullptr;
};

/// Events of one kind in document order (texts, events, or texts' paragraphs), where the texts of a group that waits
/// to be made take a single entry. A lookup that lands within such a group makes it; a walk makes every group that
/// it passes, unless it asks to pass them over.
template <class T>
class EventList {
    static constexpr bool isParagraphs = std::is_same_v<T, TextFragment>;

public:
    void clear() {
        entries_.clear();
        size_ = 0;
    }
    void push_back(T& item) {
        entries_.push_back(reinterpret_cast<std::uintptr_t>(&item));
        ++size_;
    }
    void pushWaiting(const DeferredTexts& texts) {
        entries_.push_back(reinterpret_cast<std::uintptr_t>(&texts) | waitingTag);
        size_ += countIn(texts);
    }

    /// Walks the events in turn, each of a waiting group once it is made. Not for paragraphs.
    class iterator {
    public:
        using value_type = T*;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        T* operator*() const { return item_; }
        iterator& operator++() {
            SyncItem* next = item_->nextSibling();
            item_ = next && list_->isWaiting(list_->entries_[entry_]) ? static_cast<T*>(next->as<Text>()) : nullptr;
            if (!item_)
                settle(entry_ + 1);
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return item_ == other.item_; }

    private:
        friend class EventList;
        iterator(const EventList& list, std::size_t entry) : list_(&list) { settle(entry); }

        /// At the first event of the first entry from `entry` that has one.
        void settle(std::size_t entry) {
            for (entry_ = entry; entry_ < list_->entries_.size(); ++entry_) {
                const std::uintptr_t at = list_->entries_[entry_];
                item_ = list_->isWaiting(at) ? static_cast<T*>(itemAs<Text>(waiting(at).group().firstChild()))
                                             : reinterpret_cast<T*>(at);
                if (item_)
                    return;
            }
        }

        const EventList* list_ = nullptr;
        std::size_t entry_ = 0;
        T* item_ = nullptr;
    };
    iterator begin() const requires(!isParagraphs) { return iterator(*this, 0); }
    iterator end() const { return {}; }

    bool empty() const { return size_ == 0; }
    /// Those that wait included.
    std::size_t size() const { return size_; }
    /// Null where there is none.
    T* front() const { return at(0); }
    T* back() const {
        if (entries_.empty())
            return nullptr;
        T* last = nullptr;
        visit(entries_.back(), [&](T& item) { last = &item; });
        return last;
    }
    T* operator[](std::size_t place) const { return at(place); }
    T* at(std::size_t place) const {
        T* found = nullptr;
        forEach([&](T& item) {
            found = place == 0 ? &item : nullptr;
            return place-- > 0;
        });
        return found;
    }

    /// The last for which `holds(key)` is true, where it is true for those up to some point and false after; null
    /// where it holds for none.
    template <class Holds>
    T* lastWhere(Holds holds) const {
        const auto after =
            std::ranges::partition_point(entries_, [&](std::uintptr_t entry) { return holds(keyOf(entry)); });
        if (after == entries_.begin())
            return nullptr;
        T* last = nullptr;
        visit(*std::prev(after), [&](T& item) {
            if (!holds(keyOf(item)))
                return false;
            last = &item;
            return true;
        });
        return last;
    }
    /// The first for which `holds(key)` is true, where it is false for those up to some point and true after.
    template <class Holds>
    T* firstWhere(Holds holds) const {
        auto from = std::ranges::partition_point(entries_, [&](std::uintptr_t entry) { return !holds(keyOf(entry)); });
        // Within the group before, where it waits, some may hold already: those past its first, up to its last item.
        if (from != entries_.begin() && isWaiting(*std::prev(from)) && holds(lastKeyOf(*std::prev(from))))
            --from;
        T* first = nullptr;
        for (; !first && from != entries_.end(); ++from) {
            visit(*from, [&](T& item) {
                first = holds(keyOf(item)) ? &item : nullptr;
                return !first;
            });
        }
        return first;
    }
    T* lastAtOrBefore(std::uint32_t index) const {
        return lastWhere([index](const EventKey& key) { return key.index <= index; });
    }
    T* firstAfter(std::uint32_t index) const {
        return firstWhere([index](const EventKey& key) { return key.index > index; });
    }

    /// Visits each in turn, making every waiting group that it reaches; a visitor that returns false stops the walk.
    template <class Visit>
    bool forEach(Visit visitor) const {
        for (const std::uintptr_t entry : entries_) {
            if (!visit(entry, visitor))
                return false;
        }
        return true;
    }
    /// Visits the entries, giving `visitWaiting(texts)` the groups that wait, which it leaves unmade.
    template <class Visit, class VisitWaiting>
    void forEachEntry(Visit visitor, VisitWaiting visitWaiting) const {
        for (const std::uintptr_t entry : entries_) {
            if (isWaiting(entry))
                visitWaiting(waiting(entry));
            else
                visitor(*reinterpret_cast<T*>(entry));
        }
    }

    static EventKey keyOf(const T& item) {
        if constexpr (isParagraphs)
            return {.index = item.index, .item = &item};
        else
            return {.index = item.index,
                    .audioTime = item.audioTime,
                    .isClip = item.template as<Audio>() != nullptr,
                    .item = &item};
    }

    /// Orders the entries by their event numbers.
    void sortByIndex() {
        std::ranges::stable_sort(entries_, {}, [this](std::uintptr_t entry) { return keyOf(entry).index; });
    }

private:
    static constexpr std::uintptr_t waitingTag = 1;

    static bool isWaiting(std::uintptr_t entry) { return (entry & waitingTag) != 0; }
    static DeferredTexts& waiting(std::uintptr_t entry) {
        return *reinterpret_cast<DeferredTexts*>(entry & ~waitingTag);
    }
    static std::uint32_t countIn(const DeferredTexts& texts) {
        return isParagraphs ? texts.counts().fragments[0] : texts.counts().texts;
    }
    /// A group's first text has the number after the group's, and its first paragraph the one after that.
    static EventKey keyOf(std::uintptr_t entry) {
        if (!isWaiting(entry))
            return keyOf(*reinterpret_cast<const T*>(entry));
        const DeferredTexts& texts = waiting(entry);
        const std::uint32_t first = texts.firstIndex() == 0 ? 0 : texts.firstIndex() + (isParagraphs ? 1 : 0);
        return {.index = first, .audioTime = texts.audioTime(), .item = &texts.group()};
    }

    /// That of the last item of a waiting group, fragments included.
    static EventKey lastKeyOf(std::uintptr_t entry) {
        const DeferredTexts& texts = waiting(entry);
        EventKey key = keyOf(entry);
        key.index = texts.firstIndex() == 0 ? 0 : texts.firstIndex() + texts.count() - 1;
        return key;
    }

    /// Gives `visitor` the entry, or the texts or paragraphs of its group, made first; false where the visitor stops.
    template <class Visit>
    static bool visit(std::uintptr_t entry, Visit&& visitor) {
        const auto call = [&visitor](T& item) -> bool {
            if constexpr (std::is_void_v<std::invoke_result_t<Visit&, T&>>) {
                visitor(item);
                return true;
            } else {
                return visitor(item);
            }
        };
        if (!isWaiting(entry))
            return call(*reinterpret_cast<T*>(entry));
        return waiting(entry).group().template forEachChild<Text>([&](Text& text) {
            if constexpr (isParagraphs)
                return text.forEachChild<TextFragment>(call);
            else
                return call(static_cast<T&>(text));
        });
    }

    std::vector<std::uintptr_t> entries_;
    std::size_t size_ = 0;
};

} // namespace ust
