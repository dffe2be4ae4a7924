#include <ust/renderer.h>

#include "api/open_book.h"
#include "api/renderer_sink.h"
#include "foundation/stream_handles.h"
#include "html/html_renderer.h"

using namespace ust;

bool ust_reader_renderer_setOnLoadResource(void (*callback)(const char*)) {
    return guarded(false, [&] {
        getSinkImpl()->onLoadResource.set(callback);
        return true;
    });
}

bool ust_reader_renderer_setOnEvalJS(void (*callback)(unsigned, const char**, void (*)(const char*))) {
    pageHost().evalJS.set(callback);
    return true;
}

bool ust_reader_renderer_setCallback(void (*callback)(int, const char*)) {
    pageHost().rendererCallback.set(callback);
    return true;
}

bool ust_reader_renderer_writeGUID(const char* guid, int writeStreamHandle) {
    return withOpenBook(false, [&](Engine& engine) {
        const auto writer = lookupWriteStream(writeStreamHandle);
        return writer && reader().renderer()->writeGUID(*engine.document(), fromHost(guid), *writer);
    });
}

const char* ust_reader_renderer_getUri(const char* guid) {
    thread_local std::string uri;
    return withOpenBook<const char*>("", [&](Engine& engine) {
        return lendToHost(uri, engine.document()->resourceManager.getUri(fromHost(guid)).value_or(""));
    });
}

bool ust_reader_renderer_focusScreenReader(bool move) {
    return guarded(false, [&] {
        const char* toPosition =
            openBookKind().isAudioOnly() ? "focusChapterForScreenReader" : "focusCurrentElementForScreenReader";
        callPageFunction({move ? "moveVoiceOverFocus" : toPosition});
        return !move && pageHost().evalJS;
    });
}
