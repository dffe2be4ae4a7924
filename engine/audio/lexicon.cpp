#include "audio/lexicon.h"

#include <algorithm>

namespace ust {

void Lexicon::add(std::string word, std::string replacement) {
    if (!word.empty())
        entries_.push_back({std::move(word), std::move(replacement)});
}

std::string Lexicon::apply(std::string text, std::span<std::size_t> offsets) const {
    for (const Entry& entry : entries_)
        entry.apply(text, offsets);
    return text;
}

void Lexicon::Entry::apply(std::string& text, std::span<std::size_t> offsets) const {
    std::size_t match = text.find(word);
    if (match == std::string::npos)
        return;

    std::string result;
    std::size_t copied = 0;
    auto offset = offsets.begin();
    const auto copyUpTo = [&](std::size_t end) {
        for (; offset != offsets.end() && *offset <= end; ++offset)
            *offset = result.size() + (*offset - copied);
        result.append(text, copied, end - copied);
    };

    for (; match != std::string::npos; match = text.find(word, copied)) {
        copyUpTo(match);
        copied = match + word.size();
        result += replacement;
        // An offset inside the word keeps its distance from the end, but never falls before the replacement.
        for (; offset != offsets.end() && *offset < copied; ++offset)
            *offset = result.size() - std::min(copied - *offset, replacement.size());
    }
    copyUpTo(text.size());
    text = std::move(result);
}

} // namespace ust
