#include "document/word_index.h"

#include "document/document.h"
#include "foundation/utf8.h"

namespace ust {
namespace {

/// Whether the text may have words of its own, told from the text alone: its words are pieces of its content, and
/// those of its paragraphs that wait to be made are left waiting.
bool mayHaveWords(const Document& document, const Text& text) {
    return utf8_showsSomething(isCutIntoWords(text) ? text.content : document.phraseWords.of(text));
}

/// Whether the text's content is more than spaces and line ends, as every word and every text that speech reads whole
/// is.
bool holdsMoreThanSpaces(const Text& text) {
    return text.content.find_first_not_of(" \t\n\r") != std::string::npos;
}

} // namespace

bool isCutIntoWords(const Text& text) {
    return !text.forEachChild<TextFragment>([](const TextFragment&) { return false; });
}

bool hasWordsOfItsOwn(const Document& document, const Text& text) {
    // A phrase of a narrated book is not cut into words; in a book narrated in part, the rest of it is.
    if (!isCutIntoWords(text))
        return utf8_showsSomething(document.phraseWords.of(text));
    // A paragraph of no-break spaces alone, as books put between others, has a word of them, which no one can read.
    const auto isWord = [](const TextFragment& fragment) {
        return fragment.type == TextFragment::Types::Word && utf8_showsSomething(fragment.text());
    };
    // Only its own paragraphs count: the words of a text inside it are that text's.
    const auto holdsNoWord = [&](const TextFragment& paragraph) { return !paragraph.find<TextFragment>(isWord); };
    return !text.forEachChild<TextFragment>(holdsNoWord);
}

WordIndex::WordIndex(const Document& document) : document_(document) {
    document.textIndex.forEachEntry(
        [&](Text& text) {
            if (mayHaveWords(document, text))
                texts_.push_back(text);
            if (holdsMoreThanSpaces(text))
                spoken_.push_back(text);
        },
        [&](const DeferredTexts& texts) {
            texts_.pushWaiting(texts);
            spoken_.pushWaiting(texts);
        });
}

Text* WordIndex::findAfter(const Text& text, const std::function<bool(const Text&)>& reads) const {
    return document_.findAfter<Text>(text, reads);
}

Text* WordIndex::after(const Text& text) const {
    const auto readable = [this](const Text& found) { return hasWordsOfItsOwn(document_, found); };
    if (text.index == 0)
        return document_.findAfter<Text>(text, readable);
    Text* found = texts_.firstAfter(text.index);
    while (found && !readable(*found))
        found = texts_.firstAfter(found->index);
    return found;
}

Text* WordIndex::before(const Text& text) const {
    const auto readable = [this](const Text& found) { return hasWordsOfItsOwn(document_, found); };
    if (text.index == 0)
        return document_.findBefore<Text>(text, readable);
    Text* found = texts_.lastAtOrBefore(text.index - 1);
    while (found && !readable(*found))
        found = texts_.lastAtOrBefore(found->index - 1);
    return found;
}

} // namespace ust
