#pragma once

#include "document/document.h"

namespace ust {

/// A place in a document, as a value. It keeps its document alive. One without an item is no place at all, and is what
/// a search gives when it finds nothing.
struct DocumentPosition {
    DocumentPtr document;
    Section* section = nullptr;
    /// A text or a clip.
    SyncItem* item = nullptr;
    /// May lie in a later text, when the item has no words of its own.
    TextFragment* fragment = nullptr;
    /// Seconds into a clip.
    double offset = 0;

    /// The start of an item, which may be null.
    static DocumentPosition at(DocumentPtr document, SyncItem* item, TextFragment* fragment = nullptr) {
        return {std::move(document), item ? Document::getSection(*item) : nullptr, item, fragment};
    }
    static DocumentPosition atFragment(DocumentPtr document, TextFragment* fragment) {
        return at(std::move(document), fragment ? &fragment->owner() : nullptr, fragment);
    }
    /// A text, which may be null, with its first word.
    static DocumentPosition atText(DocumentPtr document, Text* text) {
        return at(std::move(document), text, text ? text->firstWord() : nullptr);
    }

    /// Where a jump to a heading or a page lands: at its event, or where a page begins within a text, at its first
    /// word.
    static DocumentPosition atLandmark(DocumentPtr document, const Landmark& landmark) {
        return at(std::move(document), landmark.item);
    }
    static DocumentPosition atLandmark(DocumentPtr document, const Page& page) {
        return page.start ? atFragment(std::move(document), page.start) : at(std::move(document), page.item);
    }

    /// Whether an engine can stand here.
    explicit operator bool() const { return document && section && item; }
    bool operator==(const DocumentPosition&) const = default;

    Event* event() const { return itemAs<Event>(item); }
    Text* text() const { return itemAs<Text>(item); }
    Audio* audio() const { return itemAs<Audio>(item); }
    /// The text whose words show a position on a text: the fragment's, which lies in a later text where the item has
    /// no words of its own.
    Text* shownText() const { return fragment ? &fragment->owner() : text(); }
    const Heading* getHeading() const { return event() && document ? document->headingOf(*event()) : nullptr; }
    /// That of the word where a page begins within the text.
    const Page* getPage() const {
        const Page* page = event() && document ? document->pageOf(*event()) : nullptr;
        return fragment && document ? document->pageWithin(*fragment, page) : page;
    }

    /// Seconds from the start of the book's audio.
    double audioTime() const { return event() ? event()->audioTime + offset : 0; }
};

} // namespace ust
