/// The words found for a book's formulas while its narration plays. They stand beside the texts, whose content must not
/// change under their readers. Any thread may use it.
#pragma once

#include "document/sync_item.h"

#include <mutex>
#include <unordered_map>

namespace ust {

class SpokenFormulas {
public:
    bool has(const Text& formula) const {
        const std::lock_guard lock(mutex_);
        return words_.contains(&formula);
    }

    /// Empty words record that the formula cannot be spoken.
    void set(const Text& formula, std::string words) {
        const std::lock_guard lock(mutex_);
        words_.emplace(&formula, std::move(words));
    }

    /// What a text says: its formula's words after a blank once they are known, or else its content.
    std::string wording(const Text& text) const {
        const std::lock_guard lock(mutex_);
        const auto found = words_.find(&text);
        return found == words_.end() || found->second.empty() ? text.content : " " + found->second;
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<const Text*, std::string> words_;
};

} // namespace ust
