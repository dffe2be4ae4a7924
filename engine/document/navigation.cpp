#include "document/navigation.h"

#include "document/relative_position.h"

#include <algorithm>

namespace ust::Navigation {

namespace {

using Types = TextFragment::Types;

/// Steps follow the order of the book and not of the list, and always leave the current entry's place, so that no table
/// of contents can make them stick or go round.
template <class Entry, class Accept>
const Entry* landmarkTarget(const std::vector<const Entry*>& entries, const Entry* current, Direction direction,
                            Accept accept) {
    const auto placeOf = [](const Entry* entry) { return entry->item->index; };
    const std::uint32_t here = current ? placeOf(current) : 0;
    if (direction == Direction::Forward) {
        const auto found = std::find_if(std::ranges::upper_bound(entries, here, {}, placeOf), entries.end(), accept);
        return found == entries.end() ? nullptr : *found;
    }
    const auto found = std::find_if(std::reverse_iterator(std::ranges::lower_bound(entries, here, {}, placeOf)),
                                    entries.rend(), accept);
    return found == entries.rend() ? nullptr : *found;
}

int defaultMode(DocumentType type) {
    switch (type) {
    case DocumentType::TextOnly:
    case DocumentType::ComplexTextOnly:
        return nav_Sentence;
    case DocumentType::AudioOnly:
    case DocumentType::StructuredAudioOnly:
        return nav_AudioSync;
    case DocumentType::TextAndAudio:
    case DocumentType::TextAndAudioWordSync:
        return nav_TextSync;
    default:
        return nav_EngineDefault;
    }
}

/// One step of one engine.
class Step {
public:
    Step(Conductor& reader, Engine& engine, Direction direction)
        : reader_(reader), engine_(engine), playback_(dynamic_cast<PlaybackEngine*>(&engine)),
          document_(engine.document()), direction_(direction), forward_(direction == Direction::Forward) {}

    bool take(int mode) {
        switch (mode) {
        case nav_Word:
            return byFragment(Types::Word);
        case nav_Sentence:
            return moveTo(wholeSentenceStep(engine_.getTextPosition(), direction_));
        case nav_Paragraph:
            return byParagraph();
        case nav_TextSync:
            return byText();
        case nav_AudioSync:
            // Where speech reads a part of a book narrated in part, the phrase is its text.
            return playback_ && (playback_->playsRecording() || reader_.narratesInPart()) && take(nav_EngineDefault);
        case nav_Page:
            return byPage();
        case nav_HeadingLevel1:
            return byHeading(1);
        case nav_HeadingLevel2:
            return byHeading(2);
        case nav_HeadingLevel3:
            return byHeading(Heading::deepestLevel);
        case nav_Default:
        case nav_LockScreen:
            return take(defaultMode(document_->type));
        case nav_Bookmark:
            return byBookmark();
        case nav_Document:
            return engine_.renderer &&
                   engine_.setPosition(contentDocumentStep(engine_.getTextPosition(), *engine_.renderer, direction_));
        case nav_History:
            return byHistory();
        case nav_EngineDefault:
            // One text at a time in a book without narration, whatever its sentences: a host that walks the book by
            // this step meets every text once. The program's phrase key takes whole sentences there instead.
            return forward_ ? engine_.stepNext() : engine_.stepPrev();
        default:
            return byTime(mode);
        }
    }

private:
    bool moveTo(const DocumentPosition& position) {
        return engine_.setPosition(engine_.hasTextPositions() ? engine_.getTextPosition(position) : position);
    }

    bool byTime(unsigned mode) {
        // The thousandth carries a step over a clip's edge.
        constexpr double stepSeconds[] = {10.001, 15.001, 60.001, 120.001, 300.001, 600.001};
        if (mode >= std::size(stepSeconds) || !playback_)
            return false;
        const double seconds = stepSeconds[mode] * static_cast<int>(direction_);
        if (playback_->playsRecording())
            return playback_->navigateByTime(seconds);
        const DocumentPosition from = engine_.getTextPosition();
        bool ranOut = false;
        const DocumentPosition target = timeStep(from, seconds, &ranOut);
        const DocumentPosition edge = narrationBefore(from, ranOut ? DocumentPosition() : target);
        return moveTo(edge ? edge : target);
    }

    /// Speech that stands in where a book narrated in part has no narration counts time in words, which the narration
    /// has not: a step in time stops at the first or last clip of the narration that it would pass over before its
    /// target, or before the end of the book.
    DocumentPosition narrationBefore(const DocumentPosition& from, const DocumentPosition& target) const {
        if (!from.section || !reader_.narratesInPart())
            return {};
        const auto step = static_cast<int>(direction_);
        const std::size_t end = target     ? target.section->index + step
                                : forward_ ? document_->sections.size()
                                           : std::size_t(-1);
        for (std::size_t index = from.section->index + step; index != end && index < document_->sections.size();
             index += step) {
            const Section& section = document_->sections[index];
            Audio* edge = section.spoken || !section.mainSeq ? nullptr
                          : forward_                         ? section.mainSeq->find<Audio>()
                                                             : section.mainSeq->rfind<Audio>();
            if (edge)
                return DocumentPosition::at(document_, edge);
        }
        return {};
    }

    /// A text without a clip of its own leads to a neighbour's clip, which may be where the engine already stands.
    /// Past the last clip, or before the first, every further text leads back to that same clip, so no step can leave
    /// it and the texts there are not walked one by one.
    bool byText() {
        const SyncItem* here = engine_.getPosition().item;
        DocumentPosition target = textStep(engine_.getTextPosition(), direction_);
        while (target && engine_.placeFor(target).item == here) {
            if (!(forward_ ? document_->clipAfter(*target.item) : document_->clipBefore(*target.item)))
                return false;
            target = textStep(target, direction_);
        }
        return engine_.setPosition(target);
    }

    bool byFragment(Types type) { return moveTo(fragmentStep(engine_.getTextPosition(), type, direction_)); }

    bool byParagraph() {
        if (document_->type == DocumentType::TextAndAudioWordSync)
            return (engine_.renderer && engine_.renderer->navigateByParagraph(forward_)) || take(nav_Default);
        if (forward_) {
            const DocumentPosition next = fragmentStepWithin(engine_.getTextPosition(), Types::Paragraph, direction_);
            return next ? moveTo(next) : byTextUntilTheParagraphChanges();
        }
        // Backwards the step goes to the start of the previous text.
        DocumentPosition previous = textStep(engine_.getTextPosition(), direction_);
        if (!previous)
            return false;
        if (TextFragment* paragraph = previous.fragment ? previous.fragment->enclosing(Types::Paragraph) : nullptr) {
            previous.fragment = paragraph;
            return moveTo(previous);
        }
        return byTextUntilTheParagraphChanges();
    }

    /// Texts without paragraphs of their own, or that start where the current one does, are passed over.
    bool byTextUntilTheParagraphChanges() {
        const auto paragraphStart = [this] { return relativeParagraphPositionOf(engine_.getPosition()); };
        const double start = paragraphStart();
        bool moved = false;
        do
            moved = byText();
        while (moved && paragraphStart() == start);
        return moved;
    }

    bool byPage() {
        const auto any = [](const Page*) { return true; };
        return toLandmark(document_->pagesInReadingOrder, &DocumentPosition::getPage, any);
    }

    bool byHeading(int deepestLevel) {
        const auto isHighEnough = [&](const Heading* heading) { return heading->level <= deepestLevel; };
        return toLandmark(document_->headingsInReadingOrder, &DocumentPosition::getHeading, isHighEnough);
    }

    template <class Entry, class Accept>
    bool toLandmark(const std::vector<const Entry*>& entries, const Entry* (DocumentPosition::*entryOf)() const,
                    Accept accept) {
        const Entry* target = landmarkTarget(entries, (engine_.getPosition().*entryOf)(), direction_, accept);
        return moveTo(target ? DocumentPosition::atLandmark(document_, *target) : DocumentPosition());
    }

    bool byBookmark() {
        const Event* here = engine_.getPosition().event();
        std::vector<Bookmark> bookmarks = reader_.bookmarks.all();
        if (forward_)
            std::ranges::reverse(bookmarks);
        const auto found = std::ranges::find_if(bookmarks, [&](const Bookmark& bookmark) {
            const std::uint32_t index = bookmark.position.event()->index;
            return !here || (forward_ ? index > here->index : index < here->index);
        });
        return found != bookmarks.end() && moveTo(found->position);
    }

    /// Goes round the three remembered places, whichever way the step points.
    bool byHistory() {
        const auto [current, last, secondLast] = reader_.history.places();
        const DocumentPosition here = engine_.getPosition();
        if (here == current)
            return (current != last && moveTo(last)) || moveTo(secondLast);
        if (here == last)
            return (last != secondLast && moveTo(secondLast)) || moveTo(current);
        if (here == secondLast)
            return moveTo(current) || moveTo(last);
        return moveTo(last) || moveTo(secondLast) || moveTo(current);
    }

    Conductor& reader_;
    Engine& engine_;
    PlaybackEngine* playback_;
    const DocumentPtr& document_;
    Direction direction_;
    bool forward_;
};

} // namespace

std::vector<int> getSupportedModes(const Conductor& reader) {
    const auto engine = reader.engine();
    if (!engine)
        return {};
    const Document& book = *engine->document();
    const bool hasTexts = engine->hasTextPositions() && book.textEventCount > 0;
    int deepestLevel = 0;
    for (const Heading& heading : book.headings)
        deepestLevel = std::max({deepestLevel, heading.level, 1});

    std::vector<int> modes;
    const auto offerIf = [&](bool offered, std::initializer_list<int> more) {
        if (offered)
            modes.insert(modes.end(), more);
    };
    offerIf(dynamic_cast<PlaybackEngine*>(engine.get()), {nav_Time10Seconds, nav_Time15Seconds, nav_Time1Minute,
                                                          nav_Time2Minute, nav_Time5Minute, nav_Time10Minutes});
    offerIf(hasTexts && book.textFragmentCount > 0, {nav_Word, nav_Sentence});
    offerIf(hasTexts, {nav_TextSync});
    offerIf(book.hasAudio() && book.type == DocumentType::TextAndAudioWordSync, {nav_Paragraph});
    offerIf(book.hasAudio(), {nav_AudioSync});
    offerIf(!book.pages.empty(), {nav_Page});
    offerIf(deepestLevel >= 1, {nav_HeadingLevel1});
    offerIf(deepestLevel >= 2, {nav_HeadingLevel2});
    offerIf(deepestLevel >= 3, {nav_HeadingLevel3});
    offerIf(!book.isWordSynchronised(), {nav_Default});
    offerIf(true, {nav_LockScreen, nav_Bookmark, nav_Document, nav_History, nav_EngineDefault});
    return modes;
}

int cycleMode(const Conductor& reader, int mode, Direction direction) {
    std::vector<int> modes = getSupportedModes(reader);
    if (modes.empty())
        return nav_Default;
    if (direction == Direction::Backward)
        std::ranges::reverse(modes);
    const auto found = std::ranges::find(modes, mode);
    return modes.end() - found > 1 ? found[1] : modes.front();
}

bool navigate(Conductor& reader, int mode, Direction direction, bool remember) {
    const auto engine = reader.engine();
    if (!engine || !engine->resyncIfPlaying())
        return false;
    // The first of a run of history steps notes the place to come back to.
    if (mode == nav_History && reader.lastStepMode != nav_History)
        reader.updateLastPosition();
    if (remember && (mode != nav_History || direction == Direction::Backward))
        reader.lastStepMode = mode;
    const bool moved = Step(reader, *engine, direction).take(mode);
    // A step across the edge of a book's narration goes on in the other voice.
    reader.fitEngine();
    return moved;
}

} // namespace ust::Navigation
