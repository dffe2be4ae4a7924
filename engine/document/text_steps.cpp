#include "document/text_steps.h"

#include "document/inline_elements.h"
#include "foundation/text.h"

#include <cmath>

namespace ust {
namespace {

using Types = TextFragment::Types;

template <class T, class Match>
T* neighbour(const Document& document, const SyncItem& item, Direction direction, Match match) {
    return direction == Direction::Forward ? document.findAfter<T>(item, match) : document.findBefore<T>(item, match);
}

TextFragment* nextWithin(const Text& text, const TextFragment& start, Types type, Direction direction) {
    const auto advance = [&](const SyncItem& item) {
        return direction == Direction::Forward ? item.following(&text) : item.preceding();
    };
    for (SyncItem* item = advance(start); item && item != &text; item = advance(*item)) {
        // A sentence of nothing but punctuation has no word to show or speak.
        auto* fragment = item->as<TextFragment>();
        if (fragment && fragment->type == type && (type == Types::Word || fragment->firstFragmentOfType(Types::Word)))
            return fragment;
    }
    return nullptr;
}

/// The first or the last sentence of the text that has a word.
TextFragment* outerSentence(const Text& text, Direction direction) {
    TextFragment* word = direction == Direction::Forward ? text.firstWord()
                                                         : text.rfind<TextFragment>(TextFragment::ofType(Types::Word));
    return word ? word->enclosing(Types::Sentence) : nullptr;
}

bool isOuterSentence(const TextFragment& sentence, Direction direction) {
    return &sentence == outerSentence(sentence.owner(), direction);
}

bool runsOn(const Text& text) {
    return !text.beginsBlock && !separatesWords(text.element, text.attributes);
}

/// What findFirst<Text> gives, but null where a group of texts that waits to be made comes first: they are lines, none
/// of which runs on from the text before, and are not made for it.
Text* textAfter(const Text& from) {
    for (SyncItem* item = from.following(); item;
         item = item->as<TextFragment>() ? item->followingSubtree() : item->following()) {
        if (Document::waitingTexts(*item))
            return nullptr;
        if (Text* text = item->as<Text>())
            return text;
    }
    return nullptr;
}

/// The next or previous text of the same file that has a word, where only inline texts without words stand between.
/// Forward, only an inline one is sought, and none is found past a text that is not: the words of a long paragraph are
/// made only when they are reached, and not for the sentence before it.
Text* adjoiningText(const Text& text, Direction direction) {
    const auto after = [direction](const Text& from) {
        return direction == Direction::Forward ? textAfter(from) : from.findLast<Text>(false);
    };
    for (Text* next = after(text); next && next->srcFile == text.srcFile; next = after(*next)) {
        const bool isInline = runsOn(*next);
        if (!isInline && direction == Direction::Forward)
            return nullptr;
        if (next->firstWord())
            return next;
        if (!isInline)
            return nullptr;
    }
    return nullptr;
}

/// Whether the text lies within another, or holds one, as a DTBook alone may give them: its words and theirs
/// interleave, which the index of texts does not tell.
bool isNested(const Text& text) {
    return text.findParentOfType<Text>() || !text.forEachChild<Text>([](const Text&) { return false; });
}

/// What a walk of the tree finds as the word after or before `start`, a text or a fragment of one, in any section. The
/// texts without words between are passed through the book's index of texts, so that a stretch of empty elements is
/// passed at once; where texts lie within texts, the tree is walked.
TextFragment* wordBeside(const Document& document, const SyncItem& start, Direction direction) {
    const auto isWord = TextFragment::ofType(Types::Word);
    const bool forward = direction == Direction::Forward;
    const auto* fragment = start.as<TextFragment>();
    const Text* text = fragment ? &fragment->owner() : start.as<Text>();
    if (!text || text->index == 0 || isNested(*text))
        return neighbour<TextFragment>(document, start, direction, isWord);
    // Within its own text first: after a fragment of it or before one, or from the text's start on.
    SyncItem* item = fragment  ? (forward ? start.following(text) : start.preceding())
                     : forward ? text->firstChild()
                               : nullptr;
    for (; item && item != text; item = forward ? item->following(text) : item->preceding()) {
        if (auto* word = item->as<TextFragment>(); word && isWord(*word))
            return word;
    }
    const WordIndex& index = document.wordIndex();
    for (Text* other = forward ? index.textAfter(*text) : index.textBefore(*text); other;
         other = forward ? index.textAfter(*other) : index.textBefore(*other)) {
        if (!forward && isNested(*other))
            return neighbour<TextFragment>(document, start, direction, isWord);
        if (TextFragment* word = forward ? other->find<TextFragment>(isWord) : other->rfind<TextFragment>(isWord))
            return word;
    }
    return nullptr;
}

bool isMark(char c) {
    return c == '.' || c == '!' || c == '?' || c == ';';
}

/// A sentence ends at a mark, unless the mark closes a word, as in "40° F.", and the words go on in small letters.
bool isOpen(const TextFragment& sentence, const TextFragment& following) {
    for (const SyncItem* item = sentence.lastChild(); item; item = item->previousSibling()) {
        const auto* piece = item->as<TextFragment>();
        if (!piece || piece->text().empty() || piece->text() == " ")
            continue;
        if (piece->type != Types::Word || !isMark(piece->text().back()))
            return piece->type == Types::Word;
        const std::string_view next = following.text();
        return !next.empty() && next.front() >= 'a' && next.front() <= 'z';
    }
    return false;
}

} // namespace

TextFragment* sentenceGoesOnIn(const TextFragment& sentence) {
    // A note's number is a word of its own.
    if (isNoteReference(sentence.owner().attributes) || !isOuterSentence(sentence, Direction::Backward))
        return nullptr;
    Text* next = adjoiningText(sentence.owner(), Direction::Forward);
    TextFragment* piece = next ? outerSentence(*next, Direction::Forward) : nullptr;
    // A text that starts with the mark that ends the sentence starts with a sentence without words.
    if (!piece || piece != next->find<TextFragment>(TextFragment::ofType(Types::Sentence)))
        return nullptr;
    return isOpen(sentence, *next->firstWord()) ? piece : nullptr;
}

TextFragment* sentenceGoesOnFrom(const TextFragment& sentence) {
    if (!runsOn(sentence.owner()) || !isOuterSentence(sentence, Direction::Forward))
        return nullptr;
    Text* previous = adjoiningText(sentence.owner(), Direction::Backward);
    TextFragment* piece = previous ? outerSentence(*previous, Direction::Backward) : nullptr;
    return piece && sentenceGoesOnIn(*piece) == &sentence ? piece : nullptr;
}

std::vector<const TextFragment*> wholeSentence(const TextFragment& sentence) {
    const TextFragment* first = &sentence;
    while (const TextFragment* before = sentenceGoesOnFrom(*first))
        first = before;
    std::vector<const TextFragment*> pieces{first};
    while (TextFragment* after = sentenceGoesOnIn(*pieces.back()))
        pieces.push_back(after);
    return pieces;
}

bool goesOnWithoutSpace(std::string_view piece) {
    return !piece.empty() && closesWhatComesBefore(static_cast<unsigned char>(piece.front()));
}

bool spaceBetween(const Text& before, const Text& after) {
    const std::string_view text = trimmed(after.content);
    if (text.empty() || goesOnWithoutSpace(text))
        return false;
    const std::string_view shown = before.shownContent();
    return before.spaceAfter || after.spaceBefore || (!shown.empty() && isSpace(shown.back())) ||
           isSpace(after.content.front());
}

std::string wordsOfPieces(std::span<const TextFragment* const> pieces) {
    std::string whole;
    const TextFragment* previous = nullptr;
    for (const TextFragment* piece : pieces) {
        const std::string_view text = trimmed(piece->text());
        if (!whole.empty() && !text.empty() && !goesOnWithoutSpace(text) &&
            (&previous->owner() == &piece->owner() || spaceBetween(previous->owner(), piece->owner())))
            whole += ' ';
        whole += text;
        if (!text.empty())
            previous = piece;
    }
    return whole;
}

DocumentPosition textStep(const DocumentPosition& from, Direction direction) {
    if (!from.text())
        return {};
    const WordIndex& index = from.document->wordIndex();
    const Text& start = *from.shownText();
    return DocumentPosition::atText(from.document,
                                    direction == Direction::Forward ? index.after(start) : index.before(start));
}

DocumentPosition fragmentStepWithin(const DocumentPosition& from, Types type, Direction direction) {
    if (!from.fragment)
        return {};
    TextFragment* unit = from.fragment->enclosing(type);
    TextFragment* target = nextWithin(*from.shownText(), unit ? *unit : *from.fragment, type, direction);
    return DocumentPosition::atFragment(
        from.document, !target || type == Types::Word ? target : target->firstFragmentOfType(Types::Word));
}

DocumentPosition fragmentStep(const DocumentPosition& from, Types type, Direction direction) {
    if (DocumentPosition within = fragmentStepWithin(from, type, direction))
        return within;
    DocumentPosition target = textStep(from, direction);
    if (!target || direction == Direction::Forward)
        return target;
    // Backwards, the step comes into the text at its last word or sentence, and passes over none of them.
    if (type == Types::Word)
        target.fragment = target.item->rfind<TextFragment>(TextFragment::ofType(Types::Word));
    else if (type == Types::Sentence) {
        const TextFragment* last = target.item->rfind<TextFragment>(TextFragment::ofType(Types::Sentence));
        if (TextFragment* word = last ? last->firstFragmentOfType(Types::Word) : nullptr)
            target.fragment = word;
    }
    return target;
}

DocumentPosition wholeSentenceStep(const DocumentPosition& from, Direction direction) {
    const auto sentenceAt = [](const DocumentPosition& position) {
        return position.fragment ? position.fragment->enclosing(Types::Sentence) : nullptr;
    };
    const auto atStartOf = [&](const TextFragment& sentence) {
        return DocumentPosition::atFragment(from.document, sentence.firstFragmentOfType(Types::Word));
    };
    DocumentPosition start = from;
    if (TextFragment* sentence = sentenceAt(from); sentence && direction == Direction::Backward)
        start = atStartOf(*wholeSentence(*sentence).front());
    DocumentPosition target = fragmentStep(start, Types::Sentence, direction);
    while (TextFragment* sentence = sentenceAt(target)) {
        TextFragment* before = sentenceGoesOnFrom(*sentence);
        if (!before)
            break;
        target = direction == Direction::Forward ? fragmentStep(target, Types::Sentence, direction)
                                                 : atStartOf(*wholeSentence(*before).front());
    }
    return target;
}

DocumentPosition timeStep(const DocumentPosition& from, double seconds, bool* ranOut) {
    constexpr double wordsPerSecond = 160.0 / 60;
    const Direction direction = seconds < 0 ? Direction::Backward : Direction::Forward;
    const SyncItem* start = from.fragment ? from.fragment : from.item;
    TextFragment* reached = nullptr;
    int left = static_cast<int>(std::abs(seconds) * wordsPerSecond);
    for (; start && left > 0; --left) {
        TextFragment* word = wordBeside(*from.document, *start, direction);
        start = word;
        reached = word ? word : reached;
    }
    if (ranOut)
        *ranOut = !start;
    return DocumentPosition::atFragment(from.document, reached);
}

DocumentPosition contentDocumentStep(const DocumentPosition& from, const TextRenderer& renderer, Direction direction) {
    const Text* text = from.text();
    const auto current = text ? renderer.getManifestItem(*text, from.fragment) : nullptr;
    if (!current)
        return {};
    const bool forward = direction == Direction::Forward;
    const auto pageOf = [&](const Text& other, SyncItem* paragraph) {
        return renderer.getManifestItem(other, itemAs<TextFragment>(paragraph));
    };
    const auto onward = [forward](const SyncItem& item) {
        return forward ? item.nextSibling() : item.previousSibling();
    };
    // The first of the text's paragraphs after `after`, or else from its start or its end, that another page shows.
    const auto paragraphElsewhere = [&](const Text& other, SyncItem* after) -> SyncItem* {
        for (SyncItem* paragraph = after     ? onward(*after)
                                   : forward ? other.firstChild()
                                             : other.lastChild();
             paragraph; paragraph = onward(*paragraph)) {
            if (const auto page = pageOf(other, paragraph); page && page != current)
                return paragraph;
        }
        return nullptr;
    };
    // Forward, the step goes to the start of the next page; backward, to the last sentence of the one before.
    const auto atEnd = [](DocumentPosition target, SyncItem& within) {
        target.fragment = within.rfind<TextFragment>(TextFragment::ofType(Types::Sentence));
        return target;
    };
    const auto atParagraph = [&](SyncItem& paragraph) {
        const DocumentPosition target = DocumentPosition::atFragment(from.document, paragraph.as<TextFragment>());
        return forward ? target : atEnd(target, paragraph);
    };

    SyncItem* paragraph = from.fragment ? from.fragment->enclosing(Types::Paragraph) : nullptr;
    if (SyncItem* next =
            paragraph && renderer.showsOnSeveralPages(*text) ? paragraphElsewhere(*text, paragraph) : nullptr)
        return atParagraph(*next);
    const auto isElsewhere = [&](const Text& other) {
        if (renderer.showsOnSeveralPages(other))
            return paragraphElsewhere(other, nullptr) != nullptr;
        const auto page = pageOf(other, nullptr);
        return page && page != current;
    };
    Text* found = neighbour<Text>(*from.document, *from.item, direction, isElsewhere);
    if (found && renderer.showsOnSeveralPages(*found))
        return atParagraph(*paragraphElsewhere(*found, nullptr));
    const DocumentPosition target = DocumentPosition::at(from.document, found);
    return target && !forward ? atEnd(target, *target.item) : target;
}

} // namespace ust
