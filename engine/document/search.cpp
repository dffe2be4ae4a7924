#include "document/search.h"

#include "foundation/search_folding.h"

namespace ust {

SearchResults searchIgnoringCase(const Document& document, std::string_view wanted) {
    constexpr std::size_t mostHits = 32769;
    SearchFolding query;
    query.fold(wanted);
    const std::string& foldedWanted = query.folded();
    SearchResults results;
    SearchFolding text;
    const auto holds = [&](std::string_view content) {
        text.fold(content);
        return text.folded().find(foldedWanted);
    };
    const auto search = [&](Text& item) {
        if (results.hits.size() == mostHits) {
            results.complete = false;
            return false;
        }
        if (const std::size_t start = holds(item.content); start != std::string::npos) {
            const auto [from, to] = text.sourceOf(start, start + foldedWanted.size());
            results.hits.push_back({&item, from, to});
        }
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
