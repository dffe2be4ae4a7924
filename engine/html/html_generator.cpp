#include "html/html_generator.h"

#include "foundation/memory_budget.h"
#include "foundation/memorystream.h"

namespace ust {
namespace {

/// While a page is written, pages are not resources: a book could name one as its own picture.
class WritingScope {
public:
    WritingScope() { isActive = true; }
    ~WritingScope() { isActive = false; }

    static inline thread_local bool isActive = false;
};

} // namespace

void HTMLGenerator::attach(Document& document, std::int64_t heldAtLoad) {
    const WritingScope scope;
    // Dividing the book parses its files again.
    const MemoryBudget::Scope budget(heldAtLoad);
    document_ = &document;
    addRenderHints();
    generateHtml();
    // A part that could not be parsed again for want of memory is no part of the book's pages.
    MemoryBudget::check();
    document.resourceManager.addLoader(shared_from_this());
    if (heldAtLoad > 0)
        document.memoryHeld = MemoryBudget::held();
}

void HTMLGenerator::detach() {
    document_->resourceManager.removeLoader(*this);
}

std::optional<std::size_t> HTMLGenerator::findPage(const std::string& href) const {
    const auto found = pagesByHref_.find(href);
    return found == pagesByHref_.end() ? std::nullopt : std::optional(found->second);
}

std::string HTMLGenerator::pageBody(std::size_t page, Markup::Drain drain) const {
    const WritingScope scope;
    const MemoryBudget::Scope budget(document_->memoryHeld);
    Markup body(std::move(drain));
    writePage(page, body);
    return body.take();
}

StreamPtr HTMLGenerator::loadResource(const std::string& name, const std::string&) {
    const auto page = WritingScope::isActive ? std::nullopt : findPage(name);
    return page ? std::make_shared<memorystream>(pageBody(*page)) : nullptr;
}

const PagePtr& HTMLGenerator::addPage(std::string id, std::string href, std::string mediaType) {
    // An earlier layout may have had a page of this name.
    ResourceManager& resources = document_->resourceManager;
    const auto known = resources.getGuid(href);
    std::string guid = known ? *known : resources.makeUriGUID(href);
    pagesByHref_.emplace(href, pages_.size());
    return pages_.emplace_back(std::make_shared<ManifestItem>(ManifestItem{
        .id = std::move(id), .href = std::move(href), .mediaType = std::move(mediaType), .guid = std::move(guid)}));
}

const Text* HTMLGenerator::textOf(const Landmark& landmark) {
    return landmark.item && landmark.resolved ? textBeside(*landmark.item) : nullptr;
}

void HTMLGenerator::addRenderHints() {
    for (const Heading& heading : document_->headings) {
        // A text whose start the engine named, as a pasted text all of one paragraph, stays what it is.
        if (heading.isGenerated())
            continue;
        const bool hasOwnHint = heading.level >= 1 && heading.level <= 3;
        if (const Text* text = textOf(heading))
            landmarkHints_.emplace(text, hasOwnHint ? RenderHint(heading.level - 1) : RenderHint::OtherHeading);
    }
    for (const Page& page : document_->pages) {
        if (const Text* text = textOf(page); text && !text->content.empty())
            landmarkHints_.emplace(text, RenderHint::PageNumber);
    }
}

HTMLGenerator::RenderHint HTMLGenerator::renderHint(const Text& text) const {
    constexpr std::pair<std::string_view, RenderHint> elementHints[] = {
        {"img", RenderHint::Image},   {"ul", RenderHint::List},      {"ol", RenderHint::List},
        {"list", RenderHint::List},   {"li", RenderHint::ListItem},  {"table", RenderHint::Table},
        {"tr", RenderHint::TableRow}, {"td", RenderHint::TableCell}, {"th", RenderHint::TableCell},
    };
    if (const auto found = landmarkHints_.find(&text); found != landmarkHints_.end())
        return found->second;
    if (text.eventClass == Event::Class::Note || text.eventClass == Event::Class::ProducersNote)
        return RenderHint::Note;
    for (const auto& [element, hint] : elementHints) {
        if (text.element == element)
            return hint;
    }
    return RenderHint::Other;
}

const Text* textBeside(const Event& event) {
    if (const Text* text = event.as<Text>())
        return text;
    const Par* group = event.findParentOfType<Par>();
    return group ? group->find<Text>() : nullptr;
}

void highlightSentenceAndWord(ExternalSink& sink, const TextFragment& fragment) {
    sink.highlightId(fragment.parent()->id());
    sink.highlightIdFragment(fragment.id());
}

} // namespace ust
