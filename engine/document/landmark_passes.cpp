// Ties the headings and pages to the tree, and gives every event the heading and page that it stands under.

#include "document/document.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

#include <algorithm>

namespace ust {
namespace {

Event* firstEventOf(const Document& document, SyncItem* item) {
    if (!item || item->as<Event>())
        return itemAs<Event>(item);
    Event* event = document.findAfter<Event>(*item);
    return event ? event : document.findBefore<Event>(*item);
}

/// A link that names a known file but no known id leads to the start of that file.
void resolve(const Document& document, Landmark& landmark) {
    const AnchorTarget target = document.translateSmilAnchorLink(landmark.link, false);
    landmark.item = firstEventOf(document, target.item      ? target.item
                                           : target.section ? target.section->mainSeq
                                                            : nullptr);
    landmark.resolved = landmark.item != nullptr;
}

/// The first text of a heading element among the few that follow the text in its tree.
Text* headingAfter(const Text& text) {
    constexpr int textsToLookAhead = 5;
    Text* next = text.findFirst<Text>();
    for (int seen = 1; next && seen < textsToLookAhead && headingLevelOf(next->element) == 0; ++seen)
        next = next->findFirst<Text>();
    return next && headingLevelOf(next->element) > 0 ? next : nullptr;
}

/// A link to a "section" element means the heading that opens it.
Event* headingElementOf(Event* target) {
    Text* text = itemAs<Text>(target);
    Text* heading = text && text->element == "section" ? headingAfter(*text) : nullptr;
    return heading ? heading : target;
}

/// What a listener hears for an entry that the book left without a label: the heading that it leads to, or else the
/// name of the section that it leads into, its title or its file's.
template <class Entry>
void nameUnlabelled(const Document& document, std::deque<Entry>& entries) {
    constexpr std::size_t longestLabel = 100;
    for (Entry& entry : entries) {
        if (!isBlank(entry.label) || !entry.item)
            continue;
        const Text* text = itemAs<Text>(entry.item);
        const Text* heading = !text || headingLevelOf(text->element) > 0 ? text : headingAfter(*text);
        if (heading)
            entry.label = document.phraseWords.of(*heading);
        if (isBlank(entry.label) && entry.section)
            entry.label = entry.section->title;
        for (const auto name : {getFileBaseName, getFileName}) {
            if (isBlank(entry.label) && entry.section && entry.section->manifestItem)
                entry.label = name(entry.section->manifestItem->href);
        }
        normalizeWhitespace(entry.label, true);
        entry.label = utf8_prefix(entry.label, longestLabel);
    }
}

template <class Entry>
std::vector<const Entry*> placeAll(const Document& document, std::deque<Entry>& entries) {
    std::vector<const Entry*> inReadingOrder;
    Event* start = document.audioIndex.empty() ? nullptr : document.audioIndex.front();
    Event* nextTarget = start;
    for (std::size_t index = entries.size(); index-- > 0;) {
        Entry& entry = entries[index];
        // An entry without a link only groups those that follow it.
        if (!entry.resolved)
            entry.item = entry.link.empty() ? nextTarget : start;
        nextTarget = entry.item;
        entry.index = index;
        entry.section = entry.item ? Document::getSection(*entry.item) : nullptr;
        entry.meta = entry.item ? Meta{.textPosition = document.textPosition(*entry.item),
                                       .audioPosition = document.audioPosition(*entry.item)}
                                : Meta();
        if (entry.resolved)
            inReadingOrder.push_back(&entry);
    }
    std::ranges::sort(inReadingOrder, {},
                      [](const Entry* entry) { return std::pair(entry->item->index, entry->index); });
    return inReadingOrder;
}

void count(const SyncItem& item, Meta& meta, bool withClasses) {
    const auto* fragment = item.as<TextFragment>();
    ++meta.events;
    if (fragment) {
        ++meta.fragments[static_cast<int>(fragment->type)];
        if (const DeferredPieces* waiting = Document::waitingPieces(*fragment)) {
            meta.events += static_cast<int>(waiting->count());
            for (auto type : {TextFragment::Types::Sentence, TextFragment::Types::Word, TextFragment::Types::Separator})
                meta.fragments[static_cast<int>(type)] += static_cast<int>(waiting->counts().of(type));
            if (withClasses && fragment->eventClass != Event::Class::None)
                meta.classes[static_cast<int>(fragment->eventClass)] += static_cast<int>(waiting->count());
        }
    } else if (const auto* clip = item.as<Audio>()) {
        ++meta.clips;
        meta.audioLength += clip->duration();
    } else {
        ++meta.texts;
    }
    const Event::Class eventClass = fragment ? fragment->eventClass : item.as<Event>()->eventClass;
    if (withClasses && eventClass != Event::Class::None)
        ++meta.classes[static_cast<int>(eventClass)];
}

/// The texts of a group that waits to be made, which are all of no class.
void countWaiting(const DeferredTexts& texts, Meta& meta) {
    const DeferredTexts::Counts& counts = texts.counts();
    meta.events += static_cast<int>(counts.all());
    meta.texts += static_cast<int>(counts.texts);
    for (std::size_t type = 0; type < meta.fragments.size(); ++type)
        meta.fragments[type] += static_cast<int>(counts.fragments[type]);
}

/// Of several entries with one target, the first heading but the last page gets the stretch, as Document::headingOf
/// and Document::pageOf find it.
template <class Entry>
void assignStretches(Document& document, std::deque<Entry>& entries, const std::vector<const Entry*>& inReadingOrder) {
    constexpr bool isHeading = std::is_same_v<Entry, Heading>;
    auto next = inReadingOrder.begin();
    Entry* current = nullptr;
    document.traverseAllMade([&](SyncItem& item) {
        Event* event = item.as<Event>();
        for (; next != inReadingOrder.end() && (*next)->item == event; ++next) {
            if (!isHeading || !current || current->item != event)
                current = &entries[(*next)->index];
        }
        if (current && (event || item.as<TextFragment>()))
            count(item, current->meta, isHeading);
        else if (const DeferredTexts* texts = current ? Document::waitingTexts(item) : nullptr)
            countWaiting(*texts, current->meta);
    });
}

bool startsWithHeading(const Document& document) {
    return std::ranges::any_of(document.headings, [&](const Heading& heading) {
        const Par* group = heading.resolved ? heading.item->findParentOfType<Par>() : nullptr;
        return heading.resolved && (group ? group->find<Event>() : heading.item) == document.audioIndex.front();
    });
}

Heading generatedHeading(const Document& document) {
    constexpr std::size_t longestLabel = 100;
    Heading heading(Heading::generatedId, Heading::Kind::Title, 1);
    if (const std::string* title = document.getMeta("dc:title"))
        heading.label = *title;
    document.textIndex.forEach([&](const Text& text) {
        if (heading.label.empty())
            heading.label = utf8_prefix(document.phraseWords.of(text), longestLabel);
        return heading.label.empty();
    });
    heading.item = document.audioIndex.front();
    heading.resolved = true;
    return heading;
}

} // namespace

void Document::syncHeadingsList() {
    for (Heading& heading : headings) {
        if (heading.link.empty() || heading.resolved)
            continue;
        resolve(*this, heading);
        heading.item = headingElementOf(heading.item);
    }
    if (audioEventCount == 0 && !audioIndex.empty() && !startsWithHeading(*this))
        headings.push_front(generatedHeading(*this));
    headingsInReadingOrder = placeAll(*this, headings);
    nameUnlabelled(*this, headings);
    assignStretches(*this, headings, headingsInReadingOrder);
}

void Document::syncPageList() {
    if (pages.empty())
        return;
    for (Page& page : pages) {
        if (!page.resolved)
            resolve(*this, page);
    }
    pagesInReadingOrder = placeAll(*this, pages);
    nameUnlabelled(*this, pages);
    assignStretches(*this, pages, pagesInReadingOrder);
}

const Page* Document::pageWithin(const TextFragment& fragment, const Page* page) const {
    const auto after = std::ranges::upper_bound(pagesWithinTexts, fragment.index, {},
                                                [](const Page* within) { return within->start->index; });
    if (after == pagesWithinTexts.begin())
        return page;
    const Page* within = *std::prev(after);
    return &within->start->owner() == &fragment.owner() ? within : page;
}

} // namespace ust
