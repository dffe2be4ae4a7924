#include "document/engine.h"

#include "foundation/log.h"

#include <utility>

namespace ust {
namespace {

Par* groupOf(SyncItem& item) {
    return item.as<Par>() ? item.as<Par>() : item.findParentOfType<Par>();
}

/// A step walks this many places without words before it looks further through the index of texts with words: a book
/// opens at its first words, which a cover or a title page may stand before, and is not to make the index for them.
constexpr int placesWalkedFirst = 32;

/// Whether a step may end here: at a clip, or at a text with words of its own.
bool holdsContent(const DocumentPosition& position) {
    const Text* text = position.text();
    return text ? hasWordsOfItsOwn(*position.document, *text) : position.audio() != nullptr;
}

} // namespace

DocumentPosition Engine::firstPlaceFrom(std::size_t first, Direction direction) {
    // Past either end the index leaves the list, as it wraps round below the first.
    for (std::size_t index = first; index < document_->sections.size(); index += static_cast<int>(direction)) {
        const DocumentPosition probe{document_, &document_->sections[index]};
        if (!probe.section->mainSeq)
            continue;
        if (DocumentPosition found =
                direction == Direction::Forward ? getNextEnginePosition(probe) : getPrevEnginePosition(probe))
            return found;
    }
    return {};
}

DocumentPosition Engine::neighbour(const DocumentPosition& from, Direction direction) {
    if (DocumentPosition next =
            direction == Direction::Forward ? getNextEnginePosition(from) : getPrevEnginePosition(from))
        return next;
    return firstPlaceFrom(from.section->index + static_cast<int>(direction), direction);
}

DocumentPosition Engine::textWithWordsBeside(const DocumentPosition& at, Direction direction) const {
    const WordIndex& index = document_->wordIndex();
    Text* found = direction == Direction::Forward ? index.after(*at.text()) : index.before(*at.text());
    return found && Document::getSection(*found) == at.section ? DocumentPosition::atText(document_, found)
                                                               : DocumentPosition();
}

DocumentPosition Engine::stopFrom(DocumentPosition at, Direction direction, const Text* leftText) {
    // Past the first few, the texts without words are passed through the index, not one by one. Where the section has
    // no more with words, the step goes on from the first place of the next section that has one, as a walk to its end
    // would.
    for (int walked = 0; at && (!holdsContent(at) || (leftText && at.shownText() == leftText)); ++walked) {
        if (!movesByTextAt(at) || walked < placesWalkedFirst)
            at = neighbour(at, direction);
        else if (DocumentPosition beside = textWithWordsBeside(at, direction))
            at = std::move(beside);
        else
            at = firstPlaceFrom(at.section->index + static_cast<int>(direction), direction);
    }
    return at;
}

DocumentPosition Engine::firstStopIn(const Section& section, Direction direction) {
    int walked = 0;
    const auto next = [&](const DocumentPosition& from) {
        if (movesByTextAt(from) && walked++ >= placesWalkedFirst)
            return textWithWordsBeside(from, direction);
        return direction == Direction::Forward ? getNextEnginePosition(from) : getPrevEnginePosition(from);
    };
    DocumentPosition at = next({document_, const_cast<Section*>(&section)});
    while (at && !holdsContent(at))
        at = next(at);
    return at;
}

bool Engine::moveToEdge(Direction direction) {
    const std::size_t edge = direction == Direction::Forward ? 0 : document_->sections.size() - 1;
    const DocumentPosition first = firstPlaceFrom(edge, direction);
    const DocumentPosition stop = stopFrom(first, direction);
    return setPosition(stop ? stop : first);
}

DocumentPosition Engine::landingFor(const DocumentPosition& at) {
    // Told first from the place's word, and then from the index: the pieces of a long paragraph are not made for it.
    if (at.fragment || !movesByTextAt(at) || textWithWordsBeside(at, Direction::Forward) || holdsContent(at) ||
        stopFrom(at, Direction::Forward))
        return at;
    const DocumentPosition before = stopFrom(at, Direction::Backward);
    return before ? before : at;
}

bool Engine::enterSectionAfter(Direction direction) {
    const Section* section = getPosition().section;
    return section &&
           setPosition(stopFrom(firstPlaceFrom(section->index + static_cast<int>(direction), direction), direction));
}

bool Engine::step(Direction direction) {
    const DocumentPosition from = getPosition();
    return from.section && setPosition(stopFrom(neighbour(from, direction), direction, from.shownText()));
}

DocumentPosition Engine::getPosition() const {
    const std::lock_guard lock(lock_);
    return position_;
}

bool Engine::setPosition(const DocumentPosition& position) {
    if (!position)
        return false;
    if (!position.event())
        ustLog(LogLevel::Error, "setPosition", "Position _syncItem neither text nor audio, id: %s",
               position.item->id().c_str());
    announceMove(exchangePosition(position));
    return true;
}

DocumentPosition Engine::exchangePosition(const DocumentPosition& position) {
    const std::lock_guard lock(lock_);
    return std::exchange(position_, position);
}

void Engine::announceMove(const DocumentPosition& previous) {
    if (!positionChangeBlocked_)
        onPositionChange(previous);
}

DocumentPosition Engine::getTextPosition(const DocumentPosition& position) const {
    if (!position.item || position.text())
        return position;
    const Par* group = groupOf(*position.item);
    if (!group)
        return {document_};
    Text* text = group->find<Text>();
    if (!text)
        text = document_->firstTextOf(*position.section);
    if (!text)
        text = document_->textIndex.front();
    return DocumentPosition::at(document_, text);
}

DocumentPosition Engine::getAudioPosition() const {
    DocumentPosition position = getPosition();
    if (position.item && !position.audio()) {
        const Par* group = document_->hasAudio() ? groupOf(*position.item) : nullptr;
        // Only the group's own: a text that is not heard has no clip, not the next group's.
        position.item = group ? group->find<Audio>() : nullptr;
    }
    return position;
}

DocumentPosition Engine::getDocumentPositionFromId(const std::string& sectionId, const std::string& id,
                                                   bool allSections) {
    SyncItem* item = document_->syncIndex.find(sectionId, id);
    for (auto section = document_->sections.begin(); !item && allSections && section != document_->sections.end();
         ++section)
        item = document_->syncIndex.find(section->id, id);
    // An id may name a group, where no engine can stand.
    if (item && !item->as<Event>())
        item = item->findFirst<Event>();
    Text* text = itemAs<Text>(item);
    return text ? DocumentPosition::atText(document_, text) : DocumentPosition::at(document_, item);
}

DocumentPosition Engine::getDocumentPositionFromFragmentId(std::string_view id) const {
    return DocumentPosition::atFragment(document_, document_->findFragment(id));
}

void Engine::onPositionChange(const DocumentPosition& previous) {
    const DocumentPosition current = renderer && hasTextPositions() ? settleOnWord() : getPosition();
    if (renderer)
        render(previous, current);
    if (positionCallback)
        positionCallback(previous, current);
}

DocumentPosition Engine::settledAt(DocumentPosition at) const {
    if (!renderer || !hasTextPositions() || !at.item)
        return at;
    TextFragment*& fragment = at.fragment;
    if (!fragment)
        fragment = document_->firstFragmentFrom(*at.item);
    if (TextFragment* word = fragment ? fragment->firstFragmentOfType(TextFragment::Types::Word) : nullptr)
        fragment = word;
    return at;
}

DocumentPosition Engine::settleOnWord() {
    const std::lock_guard lock(lock_);
    position_ = settledAt(position_);
    return position_;
}

void Engine::render(const DocumentPosition& previous, const DocumentPosition& current) {
    const auto renderTextOf = [this](const DocumentPosition& position) {
        if (const DocumentPosition text = getTextPosition(position))
            renderer->renderSync(*text.section, *text.text(), text.fragment);
    };
    if (previous.item && previous.item != current.item) {
        // A very short word can pass between two reports of the device, and should light up all the same.
        if (document_->type == DocumentType::TextAndAudioWordSync && current.audio()) {
            const DocumentPosition skipped = getNextEnginePosition(previous);
            if (skipped.audio() && skipped.item != current.item &&
                skipped.audio()->clipEnd == current.audio()->clipBegin)
                renderTextOf(skipped);
        }
        renderTextOf(current);
    }
    if (current.fragment && hasTextPositions() && highlightsFragments)
        renderer->renderFragment(*current.section, current.fragment->owner(), *current.fragment);
}

void Engine::startThread() {
    const std::lock_guard lock(lock_);
    if (running_)
        return;
    running_ = woken_ = true;
    worker_ = std::thread([self = shared_from_this()] { self->runWorker(); });
    workerId_ = worker_.get_id();
}

void Engine::stopThread() {
    std::unique_lock lock(lock_);
    running_ = false;
    // The tasks may hold the engine, and are released outside the lock.
    const auto dropped = std::exchange(tasks_, {});
    std::thread worker = std::move(worker_);
    wakeSignal_.notify_one();
    lock.unlock();
    if (worker.get_id() == std::this_thread::get_id())
        worker.detach();
    else if (worker.joinable())
        worker.join();
}

bool Engine::isThreadRunning() const {
    const std::lock_guard lock(lock_);
    return running_;
}

bool Engine::post(std::function<void()> task) {
    const std::lock_guard lock(lock_);
    if (running_) {
        tasks_.push_back(std::move(task));
        wakeSignal_.notify_one();
    }
    return running_;
}

void Engine::wake() {
    const std::lock_guard lock(lock_);
    if (std::this_thread::get_id() != workerId_) {
        woken_ = true;
        wakeSignal_.notify_one();
    }
}

void Engine::runWorker() {
    for (;;) {
        std::unique_lock lock(lock_);
        wakeSignal_.wait(lock, [this] { return !running_ || woken_ || !tasks_.empty(); });
        if (!running_)
            return;
        woken_ = false;
        std::function<void()> task;
        if (!tasks_.empty()) {
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        lock.unlock();
        if (task)
            task();
        onThreadWake();
    }
}

void PlaybackEngine::setSkipItem(Event::Class kind, bool skip) {
    if (skip)
        skipFlags_ |= bitOf(kind);
    else
        skipFlags_ &= ~bitOf(kind);
}

bool PlaybackEngine::isAtEnd() const {
    const std::lock_guard lock(lock_);
    return endedAt_ && endedAt_ == getPosition();
}

void PlaybackEngine::noteEnd() {
    const std::lock_guard lock(lock_);
    endedAt_ = getPosition();
}

bool PlaybackEngine::isAtHandOver() const {
    const std::lock_guard lock(lock_);
    return handedOverAt_ && handedOverAt_ == getPosition();
}

void PlaybackEngine::noteHandOver() {
    const std::lock_guard lock(lock_);
    handedOverAt_ = getPosition();
}

void PlaybackEngine::notifyPlayingState(bool playing) const {
    if (playbackStateCallback)
        playbackStateCallback(playing);
}

} // namespace ust
