/// The words of the whole element that a phrase reads, where its text holds less of them: the reading model cuts an
/// element at the first element inside it that has a text of its own. They stand beside the texts, since few texts
/// need them and a book may hold millions of texts. The load fills them; once it is done any thread may read them.
#pragma once

#include "document/sync_item.h"

#include <string>
#include <unordered_map>

namespace ust {

class PhraseWords {
public:
    /// Empty words, or the text's own content, leave the text reading its content.
    void set(const Text& text, std::string words) {
        if (words.empty() || words == text.content)
            words_.erase(&text);
        else
            words_.insert_or_assign(&text, std::move(words));
    }

    /// What the phrase of the text reads: its element's words, or else its content.
    const std::string& of(const Text& text) const {
        const auto found = words_.find(&text);
        return found == words_.end() ? text.content : found->second;
    }

private:
    std::unordered_map<const Text*, std::string> words_;
};

} // namespace ust
