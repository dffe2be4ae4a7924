#include <ust/text_settings.h>

#include "api/open_book.h"
#include "api/renderer_sink.h"
#include "foundation/load_error.h"
#include "foundation/memory_budget.h"
#include "html/html_renderer.h"

using namespace ust;

namespace {

template <class Action>
bool withRenderer(Action action) {
    return withOpenBook(false, [&](Engine&) {
        action(*reader().renderer());
        return true;
    });
}

} // namespace

bool ust_reader_textSettings_setLayout(int layout, bool screenReaderRunning, const char* pageTemplate) {
    return withOpenBook(false, [&](Engine& engine) {
        const BookKind book = openBookKind();
        ustLog(LogLevel::Info, "ust_reader_textSettings_setLayout", "Setting layout: %d (%d, %d)", layout,
               static_cast<int>(book.type), static_cast<int>(book.format));
        const auto renderer = reader().renderer();
        try {
            renderer->setLayout(engine.document(), book, layout, screenReaderRunning,
                                pageTemplate ? std::optional<std::string_view>(pageTemplate) : std::nullopt);
        } catch (const std::bad_alloc&) {
            // The host tells it as a book that could not be opened, whichever allocation failed.
            replaceLoadError(LoadError::TooLarge);
            throw;
        }

        // A clip may have no text beside it, and the book is shown all the same.
        const DocumentPosition position = engine.getTextPosition();
        const Text* text = position.text();
        const Seq* start = engine.document()->sections.empty() ? nullptr : engine.document()->sections.front().mainSeq;
        if (!text && start)
            text = engine.document()->findAfter<Text>(*start);
        if (text)
            renderer->renderSync(*Document::getSection(*text), *text,
                                 text == position.text() ? position.fragment : nullptr);
        return true;
    });
}

bool ust_reader_textSettings_setLayoutOption(int key, const char* value) {
    return withRenderer([&](HTMLRenderer& renderer) { renderer.setLayoutOption(key, fromHost(value)); });
}

void ust_reader_textSettings_refresh() {
    withRenderer([](HTMLRenderer& renderer) { renderer.applyLayoutOption(layoutOption_TextSize); });
}

bool ust_reader_textSettings_setRendererEnabled(bool enabled) {
    return withRenderer([&](HTMLRenderer& renderer) { renderer.setEnabled(enabled); });
}
