#pragma once

#include "document/document.h"

namespace ust {

/// The first match that begins in one text, up to the text's end where it runs on into the texts after it.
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

/// Compares the text and the book's texts folded alike (`SearchFolding`), each paragraph's texts joined as the book
/// joins them: a hit's bytes are those of the book's text that hold the match, or the part of it that lies there.
SearchResults searchIgnoringCase(const Document& document, std::string_view wanted);

} // namespace ust
