/// The open book's bookmarks, the last place first. The host changes the list while the playback thread reads it, so it
/// hands out copies.
#pragma once

#include "document/document_position.h"
#include "foundation/serializer.h"

#include <mutex>

namespace ust {

struct Bookmark {
    unsigned uid = 0;
    DocumentPosition position;
    /// Nothing for a bookmark that an old file placed by its event's number.
    std::optional<double> relativePosition;
    /// Where going to the bookmark leads, when it was added elsewhere: a place without words of its own, as an empty
    /// text or a page's number in a block of its own, leads on to the words after it, and the bookmark is at both. A
    /// bookmark read back is placed where it leads.
    const SyncItem* reached = nullptr;

    double relativePositionOrDerived() const;
    bool isAt(const SyncItem* item) const { return item && (item == position.item || item == reached); }
};

class BookmarkList {
public:
    /// False when the uid is taken or the text or clip has a bookmark already.
    bool add(unsigned uid, const DocumentPosition& position);
    bool remove(unsigned uid);
    void clear();

    std::vector<Bookmark> all() const;
    std::size_t size() const;
    std::optional<Bookmark> at(std::size_t index) const;
    std::optional<Bookmark> find(unsigned uid) const;
    std::vector<unsigned> uidsAt(const SyncItem* item) const;
    /// The bookmarks at the place or at where it leads, which a bookmark added there would clash with.
    std::vector<unsigned> uidsAt(const DocumentPosition& position) const;

    bool write(serializer::Writer& out) const;
    /// A wrong header changes nothing. Otherwise the list becomes the records that are whole and lead to a place.
    bool read(serializer::Reader& in, const DocumentPtr& document);

private:
    void sort();

    mutable std::mutex mutex_;
    std::vector<Bookmark> bookmarks_;
};

} // namespace ust
