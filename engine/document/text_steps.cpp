#include "document/text_steps.h"

#include "foundation/text.h"

#include <cmath>

namespace ust {
namespace {

using Types = TextFragment::Types;

/// A position on a text without words is shown at the next word, and steps go on from there.
Text* shownText(const DocumentPosition& position) {
    return position.fragment ? &position.fragment->owner() : position.text();
}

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

} // namespace

DocumentPosition textStep(const DocumentPosition& from, Direction direction) {
    if (!from.text())
        return {};
    const bool hasFragments = from.document->textFragmentCount > 0;
    const auto isReadable = [&](const Text& text) {
        return hasFragments ? text.firstWord() != nullptr : !isBlank(from.document->phraseWords.of(text));
    };
    return DocumentPosition::atText(from.document,
                                    neighbour<Text>(*from.document, *shownText(from), direction, isReadable));
}

DocumentPosition fragmentStepWithin(const DocumentPosition& from, Types type, Direction direction) {
    if (!from.fragment)
        return {};
    TextFragment* unit = from.fragment->enclosing(type);
    TextFragment* target = nextWithin(*shownText(from), unit ? *unit : *from.fragment, type, direction);
    return DocumentPosition::atFragment(
        from.document, !target || type == Types::Word ? target : target->firstFragmentOfType(Types::Word));
}

DocumentPosition fragmentStep(const DocumentPosition& from, Types type, Direction direction) {
    if (DocumentPosition within = fragmentStepWithin(from, type, direction))
        return within;
    DocumentPosition target = textStep(from, direction);
    if (target && type == Types::Word && direction == Direction::Backward)
        target.fragment = target.item->rfind<TextFragment>(TextFragment::ofType(Types::Word));
    return target;
}

DocumentPosition timeStep(const DocumentPosition& from, double seconds) {
    constexpr double wordsPerSecond = 160.0 / 60;
    const Direction direction = seconds < 0 ? Direction::Backward : Direction::Forward;
    const SyncItem* start = from.fragment ? from.fragment : from.item;
    TextFragment* reached = nullptr;
    for (int left = static_cast<int>(std::abs(seconds) * wordsPerSecond); start && left > 0; --left) {
        auto* word = neighbour<TextFragment>(*from.document, *start, direction, TextFragment::ofType(Types::Word));
        start = word;
        reached = word ? word : reached;
    }
    return DocumentPosition::atFragment(from.document, reached);
}

DocumentPosition contentDocumentStep(const DocumentPosition& from, const TextRenderer& renderer, Direction direction) {
    const auto current = from.text() ? renderer.getManifestItem(*from.text()) : nullptr;
    if (!current)
        return {};
    const auto isElsewhere = [&](const Text& text) {
        const auto page = renderer.getManifestItem(text);
        return page && page != current;
    };
    auto target =
        DocumentPosition::at(from.document, neighbour<Text>(*from.document, *from.item, direction, isElsewhere));
    if (target && direction == Direction::Backward)
        target.fragment = target.item->rfind<TextFragment>(TextFragment::ofType(Types::Sentence));
    return target;
}

} // namespace ust
