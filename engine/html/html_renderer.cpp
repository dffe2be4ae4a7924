#include "html/html_renderer.h"

#include "foundation/log.h"
#include "html/layouts.h"

#include <utility>

namespace ust {

std::string HTMLRenderer::View::elementIdOf(const Text& text) const {
    return generator ? generator->elementIdOf(text) : text.srcFragment();
}

HTMLRenderer::View HTMLRenderer::view() const {
    const std::lock_guard lock(mutex_);
    return view_;
}

PagePtr HTMLRenderer::getManifestItem(const Text& text, const TextFragment* within) const {
    const View current = view();
    if (!current.generator)
        // The document owns its own items.
        return PagePtr(PagePtr(), text.manifestItem);
    return within ? current.generator->pageWithin(text, *within) : current.generator->getManifestItem(text);
}

bool HTMLRenderer::showsOnSeveralPages(const Text& text) const {
    const View current = view();
    return current.generator && current.generator->showsOnSeveralPages(text);
}

void HTMLRenderer::showPageOf(const View& current, const Text& text, const TextFragment* at) {
    PagePtr page = getManifestItem(text, at);
    if (!page)
        ustLog(LogLevel::Error, "renderSync", "Manifest nullptr for textitem: %s, %s", text.id().c_str(),
               text.content.c_str());

    std::unique_lock lock(mutex_);
    // A book that opens on a text without a page must not stay blank.
    if (!page && !currentPageGuid_ && current.generator && !current.generator->pages().empty())
        page = current.generator->pages().front();
    if (!page || std::exchange(currentPageGuid_, page->guid) == page->guid)
        return;
    lock.unlock();
    if (current.sink)
        current.sink->loadUri(page->guid);
}

void HTMLRenderer::renderSync(const Section&, const Text& text, const TextFragment* at) {
    const View current = view();
    showPageOf(current, text, at);
    // A book without narration is highlighted word by word instead.
    if (current.sink && enabled_ && (current.pdfMode || !current.book.isTextOnly()))
        current.sink->highlightId(current.elementIdOf(text));
}

void HTMLRenderer::renderFragment(const Section&, const Text& text, const TextFragment& fragment) {
    const View current = view();
    // Reading goes on over the end of a page within a text longer than one, whether or not it is lit.
    if (current.generator && current.generator->showsOnSeveralPages(text))
        showPageOf(current, text, &fragment);
    if (!current.sink || !enabled_)
        return;
    if (current.generator)
        current.generator->highlightFragment(*current.sink, fragment);
    else
        highlightSentenceAndWord(*current.sink, fragment);
}

void HTMLRenderer::clearBookmarks() {
    if (const auto sink = view().sink)
        sink->showBookmark("", true, 0);
}

void HTMLRenderer::renderBookmark(const Event& event, const TextFragment*, unsigned uid) {
    const View current = view();
    if (!current.sink)
        return;
    const Text* text = textBeside(event);
    if (!text) {
        ustLog(LogLevel::Error, "renderBookmark", "Could not find textSync for sync: %s", event.id().c_str());
        return;
    }
    // The page compares the prefix with the element's "section" attribute, which holds the text's file.
    const bool needsFile = text != &event && current.book.type == DocumentType::TextAndAudioWordSync;
    current.sink->showBookmark((needsFile ? text->srcFile.str() + "#" : "") + current.elementIdOf(*text), false, uid);
}

bool HTMLRenderer::navigateByParagraph(bool forward) {
    const auto sink = view().sink;
    if (sink)
        sink->navigateByParagraph(forward);
    return sink != nullptr;
}

int HTMLRenderer::setLayout(const DocumentPtr& document, BookKind book, int layout, bool screenReaderRunning,
                            std::optional<std::string_view> hostTemplate) {
    std::unique_lock lock(mutex_);
    PageSettings settings = settings_;
    lock.unlock();

    // The old layout serves the engine's worker until the new one is whole.
    const int chosen = layout == layout_Automatic ? automaticLayout(book, screenReaderRunning) : layout;
    settings.pdfMode = chosen == layout_PDF;
    const auto pageTemplate = hostTemplate ? std::make_shared<PageTemplate>(*hostTemplate, settings, book) : nullptr;
    std::shared_ptr<HTMLGenerator> generator = makeGenerator(chosen, book, settings.options);
    // The first layout finishes the load, and shares its budget. A later one, after a change of settings, is measured
    // by itself: the book's own memory is settled by then, and the old layout stays until the new one is whole.
    if (generator)
        generator->attach(*document, document->heldAtLoad.exchange(0));

    lock.lock();
    const View previous = std::exchange(view_, {view_.sink, document, std::move(generator), book, settings.pdfMode});
    settings_.pdfMode = settings.pdfMode;
    settings_.screenReaderRunning = screenReaderRunning;
    settings_.showDocumentNavigation = !settings.pdfMode && !(layout == layout_Automatic && book.isAudioOnly());
    if (pageTemplate)
        template_ = pageTemplate;
    currentPageGuid_.reset();
    lock.unlock();

    if (previous.generator)
        previous.generator->detach();
    return chosen;
}

void HTMLRenderer::setLayoutOption(int key, const std::string& value) {
    std::unique_lock lock(mutex_);
    settings_.options.set(key, value);
    lock.unlock();
    applyLayoutOption(key);
}

void HTMLRenderer::applyLayoutOption(int key) {
    std::unique_lock lock(mutex_);
    const auto sink = view_.sink;
    const std::string value = settings_.options[key];
    lock.unlock();
    if (sink)
        sink->setRenderSetting(key, value);
}

std::shared_ptr<ExternalSink> HTMLRenderer::ensureSink(std::shared_ptr<ExternalSink> fresh) {
    const std::lock_guard lock(mutex_);
    if (!view_.sink)
        view_.sink = std::move(fresh);
    return view_.sink;
}

bool HTMLRenderer::writeGUID(Document& document, const std::string& guid, serializer::Writer& writer) const {
    std::unique_lock lock(mutex_);
    const View current = view_;
    const PageSettings settings = settings_;
    const auto pageTemplate = template_;
    lock.unlock();

    const std::string uri = document.resourceManager.getUri(guid).value_or("");
    if (const auto page = current.generator ? current.generator->findPage(uri) : std::nullopt) {
        const bool isLastPage = *page + 1 == current.generator->pages().size();
        bool written = true;
        const auto write = [&](std::string_view text) { written = written && writer.write(text); };
        write(pageTemplate->beforeBody(settings));
        write(current.generator->pageBody(*page, write));
        write(pageTemplate->afterBody(settings, isLastPage));
        return writer.flush() && written;
    }
    const StreamPtr resource = document.resourceManager.loadResource(uri);
    return resource && resource->ensureOpen() && writer.writeStream(*resource);
}

} // namespace ust
