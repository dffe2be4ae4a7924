#include "document/search.h"

#include "foundation/text.h"

namespace ust {

SearchResults searchIgnoringCase(const Document& document, std::string_view wanted) {
    constexpr std::size_t mostHits = 32769;
    const std::string lowerWanted = toLower(wanted);
    SearchResults results;
    std::string lowerText;
    for (Text* text : document.textIndex) {
        if (results.hits.size() == mostHits) {
            results.complete = false;
            break;
        }
        lowerText.resize(text->content.size());
        std::ranges::transform(text->content, lowerText.begin(), [](char c) { return toLower(c); });
        if (const std::size_t start = lowerText.find(lowerWanted); start != std::string::npos)
            results.hits.push_back({text, start, start + wanted.size()});
    }
    return results;
}

} // namespace ust
