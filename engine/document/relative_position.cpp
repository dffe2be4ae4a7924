#include "document/relative_position.h"

#include <algorithm>

namespace ust {

double relativePositionOf(const DocumentPosition& position) {
    if (!position)
        return 0;
    const Document& book = *position.document;
    if (book.measuresByTime())
        return book.getRelativePosition(PositionKind::Automatic, position.item);
    return position.fragment ? book.eventPosition(*position.fragment)
                             : book.getRelativePosition(PositionKind::Text, position.item);
}

double relativeParagraphPositionOf(const DocumentPosition& position) {
    const TextFragment* paragraph =
        position.fragment ? position.fragment->enclosing(TextFragment::Types::Paragraph) : nullptr;
    return paragraph ? position.document->eventPosition(*paragraph) : relativePositionOf(position);
}

DocumentPosition positionAt(const DocumentPtr& document, double relativePosition) {
    // Half an event forgives any rounding, and cannot reach the next word.
    const double target = document->measuresByTime()
                              ? document->nudgeRelativePosition(PositionKind::Automatic, relativePosition)
                              : relativePosition + 0.5 / std::max(document->eventCount, 1);
    auto position = DocumentPosition::at(document, document->getPositionIndexEntry(PositionKind::Automatic, target));
    // Narrated texts are read by their clips, whole.
    const bool readByWords = !document->hasAudio() || (position.section && position.section->spoken);
    if (position.text() && readByWords) {
        // The pieces of a long paragraph are numbered after it.
        position.fragment = position.item->rfindSkipping<TextFragment>(
            [&](const TextFragment& fragment) {
                return fragment.type == TextFragment::Types::Word && document->eventPosition(fragment) < target;
            },
            [&](const SyncItem& item) {
                const auto* paragraph = item.as<TextFragment>();
                return Document::waitingPieces(item) &&
                       static_cast<double>(paragraph->index + 1) / document->eventCount >= target;
            });
    }
    return position;
}

double relativePositionOf(const Document& document, const Event& event) {
    return document.measuresByTime() ? document.audioPosition(event) : document.textPosition(event);
}

Event* eventByIndex(const Document& document, const Section& section, std::uint32_t index) {
    Event* found = document.audioIndex.lastAtOrBefore(index);
    // A file that is read twice makes two sections of one id.
    const bool fits = found && found->index == index && Document::getSection(*found)->id == section.id;
    return fits ? found : nullptr;
}

} // namespace ust
