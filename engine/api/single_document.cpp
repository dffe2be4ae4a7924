#include <ust/single_document.h>

#include "api/guard.h"
#include "audio/buffered_audio_engine.h"
#include "audio/lame_decoder.h"
#include "document/snapshot.h"
#include "document/text_engine.h"
#include "loaders/daisy202.h"
#include "loaders/daisy3.h"
#include "loaders/epub.h"

#include <cstring>
#include <ust/reader.h>

using namespace ust;

namespace {

/// A walk over the headings or the pages.
class Cursor {
public:
    template <class Entry>
    bool moveTo(const std::deque<Entry>& entries, std::size_t index) {
        index_ = index;
        record_.reset();
        if (index >= entries.size() || !entries[index].item)
            return false;
        const Entry& entry = entries[index];
        syncId_ = entry.item->id();
        record_ = {entry.id.c_str(), entry.label.c_str(), 0, entry.section->id.c_str(), syncId_.c_str()};
        if constexpr (std::is_same_v<Entry, Heading>)
            record_->level = entry.level;
        return true;
    }

    std::size_t next() const { return index_ + 1; }
    const ust_LandmarkRecord* record() const { return record_ ? &*record_ : nullptr; }

private:
    std::size_t index_ = 0;
    std::string syncId_;
    std::optional<ust_LandmarkRecord> record_;
};

struct State {
    std::shared_ptr<Engine> globalEngine;
    std::unique_ptr<LameDecoder> decoder;
    Cursor headings;
    Cursor pages;
};

State& state() {
    static State state;
    return state;
}

template <class Kind = Engine, class Result, class Action>
Result withEngine(Result fallback, Action action) {
    auto* engine = dynamic_cast<Kind*>(state().globalEngine.get());
    return guarded(fallback, [&]() -> Result { return engine ? action(*engine) : fallback; });
}

std::shared_ptr<Engine> selectGlobalEngine(const DocumentPtr& document) {
    if (document->hasAudio())
        return std::make_shared<BufferedAudioEngine>(document);
    return std::make_shared<TextEngine>(document);
}

bool load(const char* source, DocumentPtr (*loader)(const std::string&)) {
    state() = {.decoder = std::move(state().decoder)};
    return guarded(false, [&] {
        if (const DocumentPtr document = loader(fromHost(source)))
            state().globalEngine = selectGlobalEngine(document);
        return state().globalEngine != nullptr;
    });
}

DocumentPtr loadSnapshot(const std::string& path) {
    const auto file = std::make_shared<filestream>(path);
    serializer::StreamReader reader(file);
    const DocumentPtr document = file->open() ? readDocument(reader) : nullptr;
    if (document)
        document->calcTotals();
    return document;
}

bool openMp3(const StreamPtr& stream) {
    state().decoder = stream ? std::make_unique<LameDecoder>(stream) : nullptr;
    return state().decoder && state().decoder->open();
}

bool report(std::int64_t count, const PCMInfo& pcm, int* bytes, ust_PCMInfo* format) {
    if (bytes)
        *bytes = static_cast<int>(count);
    if (format)
        *format = {pcm.sampleRate, pcm.bitsPerSample, pcm.channels};
    return count > 0;
}

void copyInto(char* buffer, int size, std::string_view text) {
    if (buffer && size > 0)
        buffer[text.copy(buffer, size - 1)] = '\0';
}

/// What the current text spells rather than keeps, such as its link or its automatic id, in a buffer of the caller's,
/// so that it is valid until the next call on this thread, as the text's own fields are until the next load.
template <class Spelled>
const char* spelledOfCurrentText(std::string& buffer, Spelled (Text::*spell)() const) {
    return withEngine(static_cast<const char*>(nullptr), [&](Engine& engine) -> const char* {
        const Text* text = engine.getTextPosition().text();
        if (!text)
            return nullptr;
        buffer = (text->*spell)();
        return buffer.c_str();
    });
}

template <class Field>
const char* ofCurrentText(Field Text::*field) {
    return withEngine(static_cast<const char*>(nullptr), [&](Engine& engine) {
        const Text* text = engine.getTextPosition().text();
        return text ? (text->*field).c_str() : nullptr;
    });
}

const Audio* currentClip() {
    return withEngine(static_cast<const Audio*>(nullptr),
                      [](Engine& engine) { return engine.getAudioPosition().audio(); });
}

DocumentPosition position() {
    return withEngine(DocumentPosition(), std::mem_fn(&Engine::getPosition));
}

template <class Move>
bool moveReadingAhead(Move move) {
    return withEngine<BufferedAudioEngine>(
        false, [&](BufferedAudioEngine& engine) { return engine.resyncIfPlaying() && move(engine); });
}

} // namespace

bool loadDaisy202(const char* path) {
    return load(path, loadDaisy202Document);
}

bool loadDaisy202Http(const char* url) {
    return load(url, loadDaisy202DocumentHTTP);
}

bool loadDaisy3(const char* path) {
    return load(path, loadDaisy3Document);
}

bool loadEpub(const char* path) {
    return load(path, loadEpubDocument);
}

bool reloadDaisy202() {
    return load(R"(c:\tmp\doc_out)", loadSnapshot);
}

double getReferenceRelativePosition(int kind, const char* file, const char* id) {
    return withEngine(0.0, [&](Engine& engine) {
        return engine.document()->getRelativePosition(static_cast<PositionKind>(kind),
                                                      engine.document()->syncIndex.find(fromHost(file), fromHost(id)));
    });
}

double getReferenceAtRelativePosition(int kind, char* file, int fileSize, char* id, int idSize, double position) {
    return withEngine(position, [&](Engine& engine) {
        const Event* event = engine.document()->getPositionIndexEntry(static_cast<PositionKind>(kind), position);
        const auto key = event ? engine.document()->syncIndex.keyOf(*event) : std::pair<std::string, std::string>();
        copyInto(file, fileSize, key.first);
        copyInto(id, idSize, key.second);
        return 0.0;
    });
}

bool openMp3Resource(const char* name) {
    return withEngine(false, [&](Engine& engine) {
        return openMp3(engine.document()->resourceManager.loadResource(fromHost(name), "audio/mpeg"));
    });
}

bool openMp3File(const char* path) {
    return guarded(false, [&] { return openMp3(std::make_shared<filestream>(fromHost(path))); });
}

bool seekMp3(double seconds) {
    return guarded(false, [&] { return state().decoder && state().decoder->seekSeconds(seconds); });
}

bool decodeMp3(void* buffer, unsigned size, int* bytes, ust_PCMInfo* format) {
    Decoder* decoder = state().decoder.get();
    return decoder && guarded(false, [&] {
               const std::int64_t count = decoder->read(buffer, size);
               const PCMInfo pcm{static_cast<std::uint64_t>(decoder->getSamplesPerSecond()),
                                 static_cast<std::int16_t>(decoder->getBitsPerSample()),
                                 static_cast<std::int16_t>(decoder->getNumChannels())};
               return report(count, pcm, bytes, format);
           });
}

bool readEngineAudio(void* buffer, unsigned size, int* bytes, ust_PCMInfo* format) {
    return withEngine<AudioEngine>(false, [&](AudioEngine& engine) {
        std::vector<std::int16_t> samples;
        PCMInfo pcm;
        engine.consumePCM(samples, size, pcm);
        const std::size_t count = samples.size() * sizeof(std::int16_t);
        std::copy_n(reinterpret_cast<const char*>(samples.data()), count, static_cast<char*>(buffer));
        return report(count, pcm, bytes, format);
    });
}

bool switchToAudioEngine() {
    withEngine<BufferedAudioEngine>(false, [](Engine& engine) {
        const auto plain = std::make_shared<AudioEngine>(engine.document());
        const bool placed = plain->setPosition(engine.getPosition()) || plain->moveToStart();
        state().globalEngine = plain;
        return placed;
    });
    char discarded[1024];
    return readEngineAudio(discarded, sizeof discarded, nullptr, nullptr);
}

bool skipSeconds(double seconds) {
    return moveReadingAhead([&](BufferedAudioEngine& engine) { return engine.navigateByTime(seconds); });
}

double getAudioTime() {
    return withEngine<BufferedAudioEngine>(-1.0, std::mem_fn(&BufferedAudioEngine::getAbsoluteTime));
}

bool moveToBookStart() {
    return withEngine(false, std::mem_fn(&Engine::moveToStart));
}

bool moveToBookEnd() {
    return withEngine(false, std::mem_fn(&Engine::moveToEnd));
}

bool moveNext() {
    return withEngine(false, std::mem_fn(&Engine::moveNext));
}

bool movePrev() {
    return withEngine(false, std::mem_fn(&Engine::movePrev));
}

bool moveToNextSection() {
    return withEngine(false, std::mem_fn(&Engine::moveNextSection));
}

bool moveToPrevSection() {
    return withEngine(false, std::mem_fn(&Engine::movePrevSection));
}

bool nextItem() {
    return moveReadingAhead(std::mem_fn(&Engine::stepNext));
}

bool prevItem() {
    return moveReadingAhead(std::mem_fn(&Engine::stepPrev));
}

bool navigateToId(const char* file, const char* id) {
    return moveReadingAhead([&](Engine& engine) {
        return engine.setPosition(engine.getDocumentPositionFromId(fromHost(file), fromHost(id), false));
    });
}

const char* getPositionSectionId() {
    const Section* section = position().section;
    return section ? section->id.c_str() : nullptr;
}

const char* getPositionSyncId() {
    static std::string buffer;
    const SyncItem* item = position().item;
    return item ? lendToHost(buffer, item->id().empty() ? item->parent()->id() : item->id()) : nullptr;
}

const char* getPositionText() {
    return withEngine(static_cast<const char*>(nullptr), [&](Engine& engine) {
        const DocumentPosition here = engine.getTextPosition();
        const Text* text = here.text();
        return text ? here.document->phraseWords.of(*text).c_str() : nullptr;
    });
}

const char* getPositionSrc() {
    thread_local std::string source;
    return spelledOfCurrentText(source, &Text::source);
}

const char* getPositionTextFile() {
    return ofCurrentText(&Text::srcFile);
}

const char* getPositionAnchor() {
    thread_local std::string anchor;
    return spelledOfCurrentText(anchor, &Text::srcFragment);
}

const char* getPositionAudioSrc() {
    return currentClip() ? currentClip()->src.c_str() : nullptr;
}

double getPositionClipBegin() {
    return currentClip() ? currentClip()->clipBegin : 0;
}

double getPositionClipEnd() {
    return currentClip() && !currentClip()->endsWithItsFile() ? currentClip()->clipEnd : 0;
}

bool firstHeading() {
    return withEngine(false, [](Engine& engine) { return state().headings.moveTo(engine.document()->headings, 0); });
}

bool nextHeading() {
    return withEngine(false, [](Engine& engine) {
        return state().headings.moveTo(engine.document()->headings, state().headings.next());
    });
}

const ust_LandmarkRecord* getHeadingRecord() {
    return state().headings.record();
}

bool firstPage() {
    return withEngine(false, [](Engine& engine) { return state().pages.moveTo(engine.document()->pages, 0); });
}

bool nextPage() {
    return withEngine(
        false, [](Engine& engine) { return state().pages.moveTo(engine.document()->pages, state().pages.next()); });
}

const ust_LandmarkRecord* getPageRecord() {
    return state().pages.record();
}

void logText(int16_t level, const char* tag, const char* text) {
    ust_log_message(level, tag, text);
}

int64_t logClockMilliseconds() {
    return ust_log_clockNow();
}

void logDurationSince(int64_t startMilliseconds, int16_t level, const char* tag) {
    ust_log_duration(startMilliseconds, level, tag);
}

void finishLogging() {
    ust_log_endSession();
}
