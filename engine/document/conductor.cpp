#include "document/conductor.h"

#include "audio/buffered_audio_engine.h"
#include "audio/tts_engine.h"
#include "document/relative_position.h"
#include "document/text_engine.h"
#include "platform/sound_output.h"

#include "html/html_renderer.h"
#include "html/title_page_generator.h"
#include <ust/speech.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ust {
namespace {

enum BookmarkEvent : unsigned { Arrived = 0, Left = 1 };

double reportedPosition(const DocumentPosition& position) {
    const Event* event = position.event();
    if (event && !position.document->measuresByTime() && position.document->hasAudio())
        return relativePositionOf(position);
    if (!event)
        return 0;
    const double onAudio = position.document->audioPosition(*event);
    return onAudio != 0 ? onAudio : position.document->eventPosition(*event);
}

} // namespace

Conductor& Conductor::instance() {
    static Conductor conductor;
    return conductor;
}

Conductor::Conductor() : renderer_(std::make_shared<HTMLRenderer>()) {}

std::shared_ptr<HTMLRenderer> Conductor::renderer() const {
    const std::lock_guard lock(engineMutex_);
    return renderer_;
}

std::shared_ptr<Engine> Conductor::engine() const {
    const std::lock_guard lock(engineMutex_);
    return engine_;
}

DocumentPtr Conductor::document() const {
    const auto current = engine();
    return current ? current->document() : nullptr;
}

void Conductor::setDocument(DocumentPtr document) {
    clearDocument();
    navigationMode = nav_Default;
    if (!document)
        return;
    speechReplacesAudio_ = false;
    narrationSettings = {};
    lexicon.clear();
    if (document->textIndex.empty())
        std::make_shared<TitlePageGenerator>()->attach(*document);
    selectEngine(document, document->hasAudio());
    engine()->moveToStart();
    fitEngine();
}

void Conductor::clearDocument() {
    const auto previous = engine();
    if (previous)
        previous->stopThread();
    searchResults = {};
    foundWord = {};
    bookmarks.clear();
    history.clear();
    if (previous) {
        for (const std::string& file : previous->document()->temporaryFiles)
            std::remove(file.c_str());
    }
    // The old renderer is released after the lock.
    auto other = std::make_shared<HTMLRenderer>();
    const std::lock_guard lock(engineMutex_);
    renderer_.swap(other);
    engine_.reset();
}

void Conductor::reset() {
    setDocument(nullptr);
    lastStepMode = nav_Default;
    ttsType_ = 0;
    std::destroy_at(&callbacks);
    std::construct_at(&callbacks);
}

void Conductor::setTTSType(int type) {
    if (std::exchange(ttsType_, type) != type)
        reselectEngine();
}

void Conductor::setSpeechReplacesAudio(bool replace) {
    speechReplacesAudio_ = replace && engine();
    reselectEngine();
}

std::shared_ptr<Engine> Conductor::makeEngine(const DocumentPtr& document, bool narrate) const {
    if (narrate) {
        auto narration = std::make_shared<BufferedAudioEngine>(document);
        narration->setAudioSpeed(narrationSettings.speed);
        narration->setTimeSyncAdvance(narrationSettings.advance);
        return narration;
    }
    if (ttsType_ != ust_reader_tts_typeExternal)
        return std::make_shared<TextEngine>(document);

    const auto speech = std::make_shared<TTSEngine>(document);
    speech->onSpeak = std::cref(callbacks.speak);
    speech->onStop = std::cref(callbacks.stopSpeaking);
    giveWordsReady(*speech);
    speech->lexicon = lexicon;
    speech->yieldsToNarration = document->hasAudio() && !speechReplacesAudio_;
    return speech;
}

void Conductor::giveWordsReady(TTSEngine& speech) const {
    speech.onWordsReady = callbacks.wordsReady ? std::function<void()>(std::cref(callbacks.wordsReady)) : nullptr;
}

bool Conductor::narratesAt(const DocumentPosition& position) const {
    const DocumentPtr book = position.document ? position.document : document();
    return book && book->hasAudio() && !speechReplacesAudio_ && !(position.section && position.section->spoken);
}

bool Conductor::narratesInPart() const {
    const DocumentPtr book = document();
    return book && book->isNarratedInPart() && !speechReplacesAudio_;
}

bool Conductor::fitEngine() {
    const auto current = engine();
    if (!current)
        return false;
    const DocumentPosition here = current->getPosition();
    const auto narration = std::dynamic_pointer_cast<BufferedAudioEngine>(current);
    const bool narrate = narratesAt(here);
    if ((narration != nullptr) == narrate || !current->document()->isNarratedInPart())
        return false;

    const auto playback = std::dynamic_pointer_cast<PlaybackEngine>(current);
    const bool playing = playback && playback->isPlaying();
    if (narration) {
        narrationSettings = {narration->getAudioSpeed(), narration->getTimeSyncAdvance()};
    }
    if (const auto speech = std::dynamic_pointer_cast<TTSEngine>(current); speech && playing)
        speech->stop(false);
    current->stopThread();
    selectEngine(current->document(), narrate);
    const auto next = engine();
    const auto nextPlayback = std::dynamic_pointer_cast<PlaybackEngine>(next);
    if (playback && nextPlayback)
        nextPlayback->skipAsIn(*playback);
    next->setPosition(here);
    if (playing && nextPlayback)
        nextPlayback->startPlaying();
    return true;
}

void Conductor::selectEngine(const DocumentPtr& document, bool narrate) {
    const auto next = makeEngine(document, narrate);
    next->renderer = renderer();
    // The pages of a narrated book mark its phrases and not its words, also where speech reads it.
    next->highlightsFragments = !document->hasAudio();
    next->positionCallback = std::bind_front(&Conductor::onPositionChange, this);
    if (auto* playback = dynamic_cast<PlaybackEngine*>(next.get()))
        playback->playbackStateCallback = [this](bool playing) { callbacks.playbackState(playing); };
    if (auto* narration = dynamic_cast<BufferedAudioEngine*>(next.get()))
        narration->soundMissingCallback = [this] { callbacks.soundMissing(); };
    next->startThread();
    if (auto* narration = dynamic_cast<BufferedAudioEngine*>(next.get()))
        narration->setPlaybackInterface(platform::makeSoundOutput());
    const std::lock_guard lock(engineMutex_);
    engine_ = next;
}

void Conductor::reselectEngine() {
    const auto previous = engine();
    if (!previous)
        return;
    previous->stopThread();
    selectEngine(previous->document(), narratesAt(previous->getPosition()));
    if (!moveTo(previous->getPosition()))
        engine()->moveToStart();
}

bool Conductor::moveTo(const DocumentPosition& position) {
    foundWord = {};
    const auto current = engine();
    if (!current || !position || !current->resyncIfPlaying())
        return false;
    if (!current->setPosition(current->hasTextPositions() ? current->getTextPosition(position) : position))
        return false;
    fitEngine();
    return true;
}

bool Conductor::resyncIfPlaying() {
    const auto current = engine();
    return !current || current->resyncIfPlaying();
}

bool Conductor::updateLastPosition(bool playbackStopped) {
    const auto current = engine();
    if (current)
        history.setCurrent(current->getPosition(), playsRecording(), playbackStopped);
    return current != nullptr;
}

bool Conductor::playsRecording() const {
    const auto playback = std::dynamic_pointer_cast<PlaybackEngine>(engine());
    return playback && playback->playsRecording();
}

void Conductor::renderBookmarks() {
    const auto shown = renderer();
    shown->clearBookmarks();
    for (const Bookmark& bookmark : bookmarks.all())
        shown->renderBookmark(*bookmark.position.event(), bookmark.position.fragment, bookmark.uid);
}

void Conductor::onPositionChange(const DocumentPosition& previous, const DocumentPosition& current) {
    callbacks.relativePosition(reportedPosition(previous), reportedPosition(current));
    // A paragraph may run on over a page's end, so that a step within its text turns the page.
    const bool turnsPage = previous.getPage() != current.getPage();
    if (previous.item == current.item) {
        if (turnsPage)
            turnPage(previous, current);
        return;
    }
    // A bookmark at both places, as one on a page's number and on the words that it leads to, is neither left nor
    // reached again.
    const std::vector<unsigned> left = bookmarks.uidsAt(previous.item);
    const std::vector<unsigned> reached = bookmarks.uidsAt(current.item);
    const auto holds = [](const std::vector<unsigned>& uids, unsigned uid) {
        return std::ranges::find(uids, uid) != uids.end();
    };
    for (const unsigned uid : left) {
        if (!holds(reached, uid))
            callbacks.bookmark(Left, uid);
    }
    for (const unsigned uid : reached) {
        if (!holds(left, uid))
            callbacks.bookmark(Arrived, uid);
    }
    if (previous.getHeading() != current.getHeading())
        callbacks.heading(indexOf(previous.getHeading()), indexOf(current.getHeading()));
    if (turnsPage)
        turnPage(previous, current);
    callbacks.audioPosition(previous.audioTime(), current.audioTime());
}

void Conductor::turnPage(const DocumentPosition& previous, const DocumentPosition& current) {
    callbacks.page(indexOf(previous.getPage()), indexOf(current.getPage()));
    pdfView.renderPdfPage();
}

} // namespace ust
