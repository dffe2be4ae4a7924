/// The words found for a book's formulas, each under the math speech settings of one generation: a change of those
/// settings leaves the words found before stale, and they are found again when next asked for. They stand beside the
/// texts, whose content must not change under their readers. Any thread may use it.
#pragma once

#include "document/sync_item.h"

#include <mutex>
#include <optional>
#include <unordered_map>

namespace ust {

class SpokenFormulas {
public:
    /// The words found under the settings of the generation. Empty words record that the formula cannot be spoken.
    std::optional<std::string> find(const Text& formula, unsigned generation) const {
        const std::lock_guard lock(mutex_);
        const auto found = entries_.find(&formula);
        if (found == entries_.end() || found->second.foundIn != generation)
            return std::nullopt;
        return found->second.words;
    }

    void set(const Text& formula, unsigned generation, std::string words) {
        const std::lock_guard lock(mutex_);
        Entry& entry = entries_[&formula];
        entry.foundIn = generation;
        entry.words = std::move(words);
    }

    /// Notes that the words of the generation are on their way: false where they are known or noted already.
    bool markAsked(const Text& formula, unsigned generation) {
        const std::lock_guard lock(mutex_);
        Entry& entry = entries_[&formula];
        if (entry.foundIn == generation || entry.askedIn == generation)
            return false;
        entry.askedIn = generation;
        return true;
    }

    /// What a text says: its formula's latest words after a blank once they are known, or else its content.
    std::string wording(const Text& text) const {
        const std::lock_guard lock(mutex_);
        const auto found = entries_.find(&text);
        return found == entries_.end() || found->second.words.empty() ? text.content : " " + found->second.words;
    }

private:
    /// Generations count from 1, so that 0 is none.
    struct Entry {
        unsigned foundIn = 0;
        unsigned askedIn = 0;
        std::string words;
    };

    mutable std::mutex mutex_;
    std::unordered_map<const Text*, Entry> entries_;
};

} // namespace ust
