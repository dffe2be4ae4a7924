/// Which texts of a book a reader can stop at, and an index of them that the steps to the next or previous words go
/// by: a stretch without words, such as a chapter of a hundred thousand empty divisions, is then passed at once and
/// not element by element. The document makes its index when a step first needs it and keeps it (Document::wordIndex);
/// any thread may read it.
#pragma once

#include "document/deferred_texts.h"

#include <functional>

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
/// A lookup asks each text that it finds, and goes on past those that have no word of their own after all. Beside them
/// it holds the texts whose content is more than spaces and line ends, which speech goes on to, as it also reads a
/// paragraph of no-break spaces.
class WordIndex {
public:
    /// Of the texts that Document::calcTotals numbered: one pass over them, which makes nothing that waits.
    explicit WordIndex(const Document& document);

    /// What findAfter<Text> and findBefore<Text> give for a text that has words of its own: the nearest such text
    /// after or before this one, in any section, or null. From a text that the count did not number, the tree is
    /// walked.
    Text* after(const Text& text) const;
    Text* before(const Text& text) const;

    /// What findAfter<Text>(text, reads) gives, where `reads` accepts a text only if it holds a word, its own or that
    /// of a text within it, or its content is more than spaces and line ends: the nearest such text after this one.
    template <class Reads>
    Text* readAfter(const Text& text, Reads reads) const {
        if (text.index == 0)
            return findAfter(text, reads);
        Text* found = textAfter(text);
        while (found && !reads(*found))
            found = textAfter(*found);
        // An element around it that `reads` accepts, as a division around paragraphs, comes first. Any text that
        // comes between and holds a word has it in the index before this one.
        Text* outermost = found;
        for (SyncItem* around = found ? found->parent() : nullptr; around; around = around->parent()) {
            if (Text* enclosing = around->as<Text>(); enclosing && enclosing->index > text.index && reads(*enclosing))
                outermost = enclosing;
        }
        return outermost;
    }

    /// The nearest text after or before this one, in any section, whose content is more than spaces and line ends, as
    /// that of every text that holds a word of its own is; null where there is none, or this text was not counted.
    Text* textAfter(const Text& text) const { return text.index == 0 ? nullptr : spoken_.firstAfter(text.index); }
    Text* textBefore(const Text& text) const {
        return text.index == 0 ? nullptr : spoken_.lastAtOrBefore(text.index - 1);
    }

private:
    /// Document::findAfter, which the header cannot reach.
    Text* findAfter(const Text& text, const std::function<bool(const Text&)>& reads) const;

    const Document& document_;
    EventList<Text> texts_;
    EventList<Text> spoken_;
};

} // namespace ust
