/// Which texts of a book a reader can stop at, and an index of them that the steps to the next or previous words go
/// by: a stretch without words, such as a chapter of a hundred thousand empty divisions, is then passed at once and
/// not element by element. The document makes its index when a step first needs it and keeps it (Document::wordIndex);
/// any thread may read it.
#pragma once

#include "document/deferred_texts.h"

namespace ust {

class Document;

/// Whether the fragment pass has cut the text into paragraphs, sentences and words.
bool isCutIntoWords(const Text& text);

/// Whether a reader can stop at the text: it has words of its own, and is not only an element around other texts, as a
/// `div` around paragraphs, or the place where a line breaks.
bool hasWordsOfItsOwn(const Document& document, const Text& text);

/// The texts that may have words of their own, in document order. It holds every text that has them, and leaves out
/// those whose content shows nothing: it tells them from the text alone, without its pieces, which a long paragraph
/// may have still to make. A group of lines of a plain text that waits to be made (DeferredTexts) stands in it whole.
/// A lookup asks each text that it finds, and goes on past those that have no word of their own after all.
class WordIndex {
public:
    /// Of the texts that Document::calcTotals numbered: one pass over them, which makes nothing that waits.
    explicit WordIndex(const Document& document);

    /// What findAfter<Text> and findBefore<Text> give for a text that has words of its own: the nearest such text
    /// after or before this one, in any section, or null. From a text that the count did not number, the tree is
    /// walked.
    Text* after(const Text& text) const;
    Text* before(const Text& text) const;

private:
    const Document& document_;
    EventList<Text> texts_;
};

} // namespace ust
