#include <ust/position.h>

#include "api/open_book.h"
#include "audio/audio_engine.h"
#include "document/relative_position.h"

#include <ust/contents.h>

using namespace ust;

namespace {

/// That of the word at the place, as a page may begin within a text.
template <class Entry>
unsigned landmarkAt(double position, const Entry* (DocumentPosition::*entry)() const) {
    return withOpenBook(noIndex, [&](Engine& engine) {
        const DocumentPosition place = positionAt(engine.document(), position);
        return indexOf(place ? (place.*entry)() : nullptr);
    });
}

/// The first entry starts where the book does, and the last one ends with it.
double translate(double position, unsigned index, bool toBook, unsigned count, double (*startOf)(unsigned)) {
    const double start = index == 0 ? 0 : startOf(index);
    const double end = index + 1 < count ? startOf(index + 1) : 1;
    if (toBook)
        return position * (end - start) + start;
    if (position < start || position > end)
        return -1;
    return end > start ? (position - start) / (end - start) : 0;
}

} // namespace

double ust_reader_relativeposition_get() {
    return withOpenBook(0.0, [](Engine& engine) { return relativePositionOf(engine.getPosition()); });
}

double ust_reader_relativeposition_paragraph_get() {
    return withOpenBook(0.0, [](Engine& engine) {
        const DocumentPosition position = engine.getPosition();
        return engine.getTextPosition(position) ? relativeParagraphPositionOf(position) : -1;
    });
}

bool ust_reader_relativeposition_navigateTo(double position) {
    return withOpenBook(false, [&](Engine& engine) {
        return reader().jumpTo(engine.landingFor(positionAt(engine.document(), position)));
    });
}

unsigned ust_reader_relativeposition_headingAt(double position) {
    return landmarkAt(position, &DocumentPosition::getHeading);
}

unsigned ust_reader_relativeposition_pageAt(double position) {
    return landmarkAt(position, &DocumentPosition::getPage);
}

double ust_reader_relativeposition_headingTranslate(double position, unsigned heading, bool toBook) {
    return translate(position, heading, toBook, ust_reader_headings_getCount(),
                     ust_reader_headings_getRelativePosition);
}

double ust_reader_relativeposition_pageTranslate(double position, unsigned page, bool toBook) {
    return translate(position, page, toBook, ust_reader_pages_getCount(), ust_reader_pages_getRelativePosition);
}

double ust_reader_relativeposition_secondsAt(double position) {
    return withOpenBook(-1.0, [&](Engine& engine) {
        const Document& book = *engine.document();
        return book.hasAudio() ? book.getPositionIndexEntry(PositionKind::Audio, position)->audioTime : -1;
    });
}

void ust_reader_relativeposition_setOnChanged(void (*callback)(double, double)) {
    reader().callbacks.relativePosition.set(callback);
}

double ust_reader_audioposition_get() {
    const auto engine = currentEngineAs<AudioEngine>();
    if (engine)
        return engine->getAbsoluteTime();
    // Where speech reads a part of a book narrated in part, the time is that of the narration before it.
    const auto other = reader().engine();
    return other && reader().narratesInPart() ? other->getPosition().audioTime() : 0;
}

bool ust_reader_audioposition_navigateTo(double seconds) {
    return guarded(false, [&] {
        // Where speech reads a part of a book narrated in part, the narration takes over to find the time.
        if (!currentEngineAs<AudioEngine>() && reader().narratesInPart())
            reader().moveTo(DocumentPosition::at(reader().document(), reader().document()->clipIndex.front()));
        const auto engine = currentEngineAs<AudioEngine>();
        return engine && engine->resyncIfPlaying() && engine->navigateByAbsoluteTime(seconds) &&
               reader().updateLastPosition();
    });
}

void ust_reader_audioposition_setOnChanged(void (*callback)(double, double)) {
    reader().callbacks.audioPosition.set(callback);
}
