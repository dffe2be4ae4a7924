#include <ust/bookmarks.h>

#include "api/open_book.h"
#include "document/relative_position.h"
#include "document/text_steps.h"
#include "foundation/stream_handles.h"
#include "foundation/text.h"

#include <algorithm>

using namespace ust;

namespace {

template <class Result, class Action>
Result withBookmark(unsigned uid, Result fallback, Action action) {
    return guarded(fallback, [&]() -> Result {
        const auto bookmark = reader().bookmarks.find(uid);
        return bookmark ? action(*bookmark) : fallback;
    });
}

bool isPageNumber(const Document* document, const Text& text) {
    const Page* page = document ? document->pageOf(text) : nullptr;
    return text.eventClass == Event::Class::PageNumber ||
           (page && !page->label.empty() && trimmed(text.content) == trimmed(page->label));
}

bool isReadable(const Document& document, const Text& text) {
    return text.marker == 0 && !isPageNumber(&document, text) && text.eventClass == Event::Class::None &&
           !trimmed(text.content).empty();
}

/// The sentence around the place, or the first of its text. A place on a page's number, as where going to that page
/// leads, marks the words that follow the number.
const TextFragment* markedSentence(const DocumentPosition& position) {
    using Types = TextFragment::Types;
    const Text* text = position.fragment ? &position.fragment->owner() : position.text();
    if (!text)
        return nullptr;
    if (isPageNumber(position.document.get(), *text) && position.document) {
        const Document& document = *position.document;
        const Text* next = text->index == 0 ? nullptr : document.findAfter<Text>(*text, [&](const Text& each) {
            return each.index > 0 && isReadable(document, each);
        });
        if (!next)
            return nullptr;
        text = next;
    } else if (position.fragment) {
        return position.fragment->aroundOrFirstWithin(Types::Sentence);
    }
    return text->find<TextFragment>(TextFragment::ofType(Types::Sentence));
}

bool redrawIf(bool changed) {
    if (changed)
        reader().renderBookmarks();
    return changed;
}

template <class Store>
bool writeTo(int handle, const Store& store) {
    return guarded(false, [&] {
        const auto writer = lookupWriteStream(handle);
        return writer && store.write(*writer);
    });
}

template <class Store>
bool readFrom(int handle, Store& store) {
    return withOpenBook(false, [&](Engine& engine) {
        const StreamPtr stream = lookupReadStream(handle);
        if (!stream || !stream->ensureOpen())
            return false;
        stream->seek(0);
        serializer::StreamReader in(stream);
        return store.read(in, engine.document());
    });
}

} // namespace

bool ust_reader_bookmark_add(unsigned uid) {
    return withOpenBook(false,
                        [&](Engine& engine) { return redrawIf(reader().bookmarks.add(uid, engine.getPosition())); });
}

bool ust_reader_bookmark_remove(unsigned uid) {
    return guarded(false, [&] { return redrawIf(reader().bookmarks.remove(uid)); });
}

unsigned ust_reader_bookmark_get() {
    return withOpenBook(noIndex, [](Engine& engine) {
        const std::vector<unsigned> uids = reader().bookmarks.uidsAt(engine.getPosition());
        return uids.empty() ? noIndex : uids.front();
    });
}

unsigned ust_reader_bookmark_getCount() {
    return reader().bookmarks.size();
}

unsigned ust_reader_bookmark_getUid(unsigned index) {
    const auto bookmark = reader().bookmarks.at(index);
    return bookmark ? bookmark->uid : noIndex;
}

const char* ust_reader_bookmark_getText(unsigned uid) {
    return withBookmark(uid, "", [](const Bookmark& bookmark) {
        const DocumentPosition& position = bookmark.position;
        const Par* group = position.audio() ? position.item->findParentOfType<Par>() : nullptr;
        const Text* text = group               ? group->find<Text>()
                           : position.fragment ? &position.fragment->owner()
                                               : position.text();
        return text ? position.document->phraseWords.of(*text).c_str() : "";
    });
}

const char* ust_reader_bookmark_getSentence(unsigned uid) {
    thread_local std::string buffer;
    return withBookmark(uid, "", [](const Bookmark& bookmark) {
        // A stressed word, a link or an abbreviation is a text of its own within its sentence, which ended there:
        // "Published by the Library (TPB" lost its ")." after the abbreviation.
        if (const TextFragment* sentence = markedSentence(bookmark.position)) {
            std::vector<const TextFragment*> pieces = wholeSentence(*sentence);
            std::erase_if(pieces, [&](const TextFragment* piece) {
                return isPageNumber(bookmark.position.document.get(), piece->owner());
            });
            return lendToHost(buffer, wordsOfPieces(pieces));
        }
        return ust_reader_bookmark_getText(bookmark.uid);
    });
}

double ust_reader_bookmark_getRelativePosition(unsigned uid) {
    return withBookmark(uid, 0.0, [](const Bookmark& bookmark) { return bookmark.relativePositionOrDerived(); });
}

double ust_reader_bookmark_getAudioPosition(unsigned uid) {
    return withBookmark(uid, 0.0, [](const Bookmark& bookmark) { return bookmark.position.event()->audioTime; });
}

bool ust_reader_bookmark_compareUId(unsigned uid1, unsigned uid2) {
    const auto first = reader().bookmarks.find(uid1);
    const auto second = reader().bookmarks.find(uid2);
    if (first && second && uid1 != uid2)
        return first->position.event()->index < second->position.event()->index;
    ustLog(LogLevel::Error, "ust_reader_bookmark_compareUId", "Comparing uid's which dont exist, %u %u", uid1, uid2);
    return false;
}

bool ust_reader_bookmark_navigateTo(unsigned uid) {
    const bool moved = withBookmark(uid, false, [](const Bookmark& bookmark) {
        const auto& relative = bookmark.relativePosition;
        return reader().jumpTo(relative ? positionAt(bookmark.position.document, *relative) : bookmark.position);
    });
    if (!moved)
        ustLog(LogLevel::Error, "ust_reader_bookmark_navigateTo", "Did not find bookmark with uid, %u", uid);
    return moved;
}

void ust_reader_bookmark_setOnEvent(void (*callback)(unsigned, unsigned)) {
    reader().callbacks.bookmark.set(callback);
}

bool ust_reader_bookmark_write(int writeHandle) {
    return writeTo(writeHandle, reader().bookmarks);
}

bool ust_reader_bookmark_read(int readHandle) {
    const bool isWhole = readFrom(readHandle, reader().bookmarks);
    guarded(false, [] { return redrawIf(true); });
    return isWhole;
}

bool ust_reader_history_updateLastPosition() {
    return reader().updateLastPosition();
}

bool ust_reader_history_navigateToLastPosition() {
    return guarded(false, [] { return reader().moveTo(reader().history.places().current); });
}

bool ust_reader_history_write(int writeHandle) {
    return writeTo(writeHandle, reader().history);
}

bool ust_reader_history_read(int readHandle) {
    return readFrom(readHandle, reader().history);
}
