#include <ust/contents.h>

#include "api/open_book.h"
#include "document/relative_position.h"

using namespace ust;

namespace {

unsigned countOf(const Meta& meta, unsigned kind) {
    constexpr unsigned firstSkipItem = cnt_punctuation + 1;
    if (kind < cnt_paragraph)
        return kind == cnt_event ? meta.events : kind == cnt_text ? meta.texts : meta.clips;
    if (kind < firstSkipItem)
        return meta.fragments[kind - cnt_paragraph];
    const auto eventClass = classOfSkipItem(kind - firstSkipItem);
    return eventClass ? meta.classes[static_cast<int>(*eventClass)] : 0;
}

/// What headings and pages have in common, for one of the document's two lists.
template <auto list>
struct Contents {
    template <class Result, class Action>
    static Result withEntry(unsigned index, Result fallback, Action action) {
        return withOpenBook(fallback, [&](Engine& engine) -> Result {
            const auto& entries = *engine.document().*list;
            return index < entries.size() ? action(entries[index]) : fallback;
        });
    }

    static unsigned count() {
        return withOpenBook(0u, [](Engine& engine) { return (*engine.document().*list).size(); });
    }

    static const char* text(unsigned index) {
        return withEntry<const char*>(index, nullptr, [](const Landmark& entry) { return entry.label.c_str(); });
    }

    static unsigned metaCount(unsigned kind, unsigned index) {
        return withEntry(index, 0u, [&](const Landmark& entry) { return countOf(entry.meta, kind); });
    }

    static double audioLength(unsigned index) {
        return withEntry(index, 0.0, [](const Landmark& entry) { return entry.meta.audioLength; });
    }

    /// Where a jump to the entry leaves the reader, so that the place listed is the place then told: a page that
    /// begins within a text begins at its first word, and an entry on a text at the text's first word.
    static double relativePosition(unsigned index) {
        return withOpenBook(0.0, [&](Engine& engine) {
            const Document& book = *engine.document();
            if (index < (book.*list).size()) {
                const DocumentPosition start = DocumentPosition::atLandmark(engine.document(), (book.*list)[index]);
                if (!start.event())
                    return 0.0;
                if (book.measuresByTime())
                    return relativePositionOf(book, *start.event());
                const DocumentPosition landed =
                    engine.settledAt(engine.hasTextPositions() ? engine.getTextPosition(start) : start);
                return landed ? relativePositionOf(landed) : relativePositionOf(book, *start.event());
            }
            const Event* event = book.getPositionIndexEntry(PositionKind::Automatic, 0);
            return event ? relativePositionOf(book, *event) : 0;
        });
    }

    static bool navigateTo(unsigned index) {
        return withEntry(index, false, [](const auto& entry) {
            return reader().jumpTo(DocumentPosition::atLandmark(reader().document(), entry));
        });
    }
};

using Headings = Contents<&Document::headings>;
using Pages = Contents<&Document::pages>;

} // namespace

int ust_reader_headings_getLevel(unsigned index) {
    return Headings::withEntry(index, 0, [](const Heading& heading) { return heading.level; });
}

unsigned ust_reader_headings_getCount() {
    return Headings::count();
}

unsigned ust_reader_headings_getCurrent() {
    return withOpenBook(noIndex, [](Engine& engine) { return indexOf(engine.getPosition().getHeading()); });
}

const char* ust_reader_headings_getText(unsigned index) {
    return Headings::text(index);
}

unsigned ust_reader_headings_getMetaCount(unsigned kind, unsigned index) {
    return Headings::metaCount(kind, index);
}

double ust_reader_headings_getAudioLength(unsigned index) {
    return Headings::audioLength(index);
}

double ust_reader_headings_getRelativePosition(unsigned index) {
    return Headings::relativePosition(index);
}

bool ust_reader_headings_navigateTo(unsigned index) {
    return Headings::navigateTo(index);
}

void ust_reader_headings_setOnChanged(void (*callback)(int, int)) {
    reader().callbacks.heading.set(callback);
}

unsigned ust_reader_pages_getCount() {
    return Pages::count();
}

unsigned ust_reader_pages_getCurrent() {
    return withOpenBook(noIndex, [](Engine& engine) { return indexOf(engine.getPosition().getPage()); });
}

const char* ust_reader_pages_getText(unsigned index) {
    return Pages::text(index);
}

unsigned ust_reader_pages_getMetaCount(unsigned kind, unsigned index) {
    return Pages::metaCount(kind, index);
}

double ust_reader_pages_getAudioLength(unsigned index) {
    return Pages::audioLength(index);
}

double ust_reader_pages_getRelativePosition(unsigned index) {
    return Pages::relativePosition(index);
}

bool ust_reader_pages_navigateTo(unsigned index) {
    return Pages::navigateTo(index);
}

void ust_reader_pages_setOnChanged(void (*callback)(int, int)) {
    reader().callbacks.page.set(callback);
}
