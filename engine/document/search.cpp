#include "document/search.h"

#include "foundation/text.h"

namespace ust {

SearchResults searchIgnoringCase(const Document& document, std::string_view wanted) {
    constexpr std::size_t mostHits = 32769;
    const std::string lowerWanted = toLower(wanted);
    SearchResults results;
    std::string lowerText;
    const auto holds = [&](std::string_view content) {
        lowerText.resize(content.size());
        std::ranges::transform(content, lowerText.begin(), [](char c) { return toLower(c); });
        return lowerText.find(lowerWanted);
    };
    const auto search = [&](Text& text) {
        if (results.hits.size() == mostHits) {
            results.complete = false;
            return false;
        }
        if (const std::size_t start = holds(text.content); start != std::string::npos)
            results.hits.push_back({&text, start, start + wanted.size()});
        return true;
    };
    bool searching = true;
    // The lines of a group that waits to be made are read as they are, and only a group that holds a hit is made.
    document.textIndex.forEachEntry(
        [&](Text& text) { searching = searching && search(text); },
        [&](const DeferredTexts& texts) {
            if (results.hits.size() == mostHits)
                results.complete = searching = false;
            if (!searching)
                return;
            bool hit = false;
            texts.forEachContent([&](const std::string& content) { hit = hit || holds(content) != std::string::npos; });
            if (hit)
                searching = texts.group().forEachChild<Text>(search);
        });
    return results;
}

} // namespace ust
