/// The reader's pronunciations: an ordered list of words and what to say in their place. One thread at a time.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace ust {

class Lexicon {
public:
    /// An empty word is ignored.
    void add(std::string word, std::string replacement);
    void clear() { entries_.clear(); }

    /// Replaces each word in turn: case-sensitively, also inside longer words, never inside its own replacement.
    /// `offsets` are ascending byte offsets into the text. They move with it, and stay ascending.
    std::string apply(std::string text, std::span<std::size_t> offsets = {}) const;

private:
    struct Entry {
        std::string word;
        std::string replacement;

        void apply(std::string& text, std::span<std::size_t> offsets) const;
    };

    std::vector<Entry> entries_;
};

} // namespace ust
