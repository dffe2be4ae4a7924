#pragma once

#include "document/document.h"

namespace ust {

/// The first match within one text.
struct SearchHit {
    Text* item = nullptr;
    std::size_t startByte = 0;
    std::size_t endByte = 0;
};

struct SearchResults {
    std::vector<SearchHit> hits;
    /// False when the search stopped at its limit.
    bool complete = true;
};

/// Compares the text and each of the book's texts folded alike (`SearchFolding`): a hit's bytes are those of the book's
/// text that hold the match.
SearchResults searchIgnoringCase(const Document& document, std::string_view wanted);

} // namespace ust
