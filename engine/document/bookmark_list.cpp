#include "document/bookmark_list.h"

#include "document/relative_position.h"
#include "foundation/log.h"
#include "foundation/number_text.h"

#include <algorithm>

namespace ust {
namespace {

constexpr std::uint32_t magic = 0x10203040;
constexpr std::uint8_t version = 2;
constexpr std::uint32_t trailer = 0x04030201;

enum RecordKind : std::uint8_t { TextByIndex = 0xE1, AudioByIndex = 0xE2, ByRelativePosition = 0xE3 };

double parseRelativePosition(const std::string& text) {
    // A short text was rounded, and may have fallen just before its own word.
    constexpr std::size_t shortestExactText = 10;
    return leadingNumber<double>(text) + (text.size() < shortestExactText ? 0.000005 : 0);
}

/// Without a position when the record leads nowhere.
Bookmark readRecord(serializer::Reader& in, const DocumentPtr& document) {
    Bookmark bookmark{.uid = in.readUInt32()};
    const std::string sectionId = in.readString();
    const std::uint8_t kind = in.readUInt8();
    const std::string syncId = in.readString();
    const std::string src = in.readString();
    if (kind == ByRelativePosition) {
        bookmark.relativePosition = parseRelativePosition(in.readString());
        bookmark.position = positionAt(document, *bookmark.relativePosition);
        return bookmark;
    }
    const std::uint32_t index = in.readUInt32();
    const Section* section = document->findSectionById(sectionId);
    if (!section)
        ustLog(LogLevel::Error, "ust_reader_bookmark_read", "inv: %u, section: %s id: %s src: %s", bookmark.uid,
               sectionId.c_str(), syncId.c_str(), src.c_str());
    Event* event = section ? eventByIndex(*document, *section, index) : nullptr;
    if (event && kind == (event->as<Text>() ? TextByIndex : AudioByIndex))
        bookmark.position = DocumentPosition::at(document, event);
    return bookmark;
}

} // namespace

double Bookmark::relativePositionOrDerived() const {
    return relativePosition.value_or(relativePositionOf(*position.document, *position.event()));
}

bool BookmarkList::add(unsigned uid, const DocumentPosition& position) {
    if (!position || !position.event())
        return false;
    const double relative = relativePositionOf(position);
    const SyncItem* reopensAt = positionAt(position.document, relative).item;
    const auto clashes = [&](const Bookmark& other) {
        return other.uid == uid || other.isAt(position.item) || other.isAt(reopensAt);
    };
    const std::lock_guard lock(mutex_);
    if (std::ranges::any_of(bookmarks_, clashes))
        return false;
    bookmarks_.push_back({uid, position, relative, reopensAt});
    sort();
    return true;
}

bool BookmarkList::remove(unsigned uid) {
    const std::lock_guard lock(mutex_);
    const auto found = std::ranges::find(bookmarks_, uid, &Bookmark::uid);
    if (found == bookmarks_.end())
        return false;
    bookmarks_.erase(found);
    return true;
}

void BookmarkList::clear() {
    const std::lock_guard lock(mutex_);
    bookmarks_.clear();
}

std::vector<Bookmark> BookmarkList::all() const {
    const std::lock_guard lock(mutex_);
    return bookmarks_;
}

std::size_t BookmarkList::size() const {
    const std::lock_guard lock(mutex_);
    return bookmarks_.size();
}

std::optional<Bookmark> BookmarkList::at(std::size_t index) const {
    const std::lock_guard lock(mutex_);
    return index < bookmarks_.size() ? std::optional(bookmarks_[index]) : std::nullopt;
}

std::optional<Bookmark> BookmarkList::find(unsigned uid) const {
    const std::lock_guard lock(mutex_);
    const auto found = std::ranges::find(bookmarks_, uid, &Bookmark::uid);
    return found == bookmarks_.end() ? std::nullopt : std::optional(*found);
}

std::vector<unsigned> BookmarkList::uidsAt(const SyncItem* item) const {
    const std::lock_guard lock(mutex_);
    std::vector<unsigned> uids;
    for (const Bookmark& bookmark : bookmarks_) {
        if (bookmark.isAt(item))
            uids.push_back(bookmark.uid);
    }
    return uids;
}

std::vector<unsigned> BookmarkList::uidsAt(const DocumentPosition& position) const {
    if (!position || !position.event())
        return {};
    const SyncItem* leadsTo = positionAt(position.document, relativePositionOf(position)).item;
    const std::lock_guard lock(mutex_);
    std::vector<unsigned> uids;
    for (const Bookmark& bookmark : bookmarks_) {
        if (bookmark.isAt(position.item) || bookmark.isAt(leadsTo))
            uids.push_back(bookmark.uid);
    }
    return uids;
}

bool BookmarkList::write(serializer::Writer& out) const {
    constexpr int positionDigits = 19;
    const std::vector<Bookmark> bookmarks = all();
    out.raw = false;
    out.writeUInt32(magic);
    out.writeUInt8(version);
    out.writeUInt32(bookmarks.size());
    for (const Bookmark& bookmark : bookmarks) {
        const DocumentPosition& position = bookmark.position;
        out.writeUInt32(bookmark.uid);
        out.writeString(position.section->id);
        out.writeUInt8(ByRelativePosition);
        out.writeString(position.item->id());
        out.writeString(position.text() ? position.text()->src() : position.audio()->src);
        out.writeString(formatSignificant(bookmark.relativePositionOrDerived(), positionDigits));
    }
    out.writeUInt32(trailer);
    return out.flush();
}

bool BookmarkList::read(serializer::Reader& in, const DocumentPtr& document) {
    if (in.readUInt32() != magic || in.readUInt8() != version)
        return false;
    std::vector<Bookmark> bookmarks;
    for (std::uint32_t left = in.readUInt32(); left > 0 && !in.exhausted(); --left) {
        if (Bookmark bookmark = readRecord(in, document); bookmark.position && !in.exhausted())
            bookmarks.push_back(std::move(bookmark));
    }
    const bool isWhole = in.readUInt32() == trailer;
    const std::lock_guard lock(mutex_);
    bookmarks_ = std::move(bookmarks);
    sort();
    return isWhole;
}

void BookmarkList::sort() {
    std::ranges::stable_sort(bookmarks_, std::greater(),
                             [](const Bookmark& bookmark) { return bookmark.position.event()->index; });
}

} // namespace ust
