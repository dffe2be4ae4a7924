#include "sync/book_bookmarks.h"

#include "store/files.h"
#include "store/number_text.h"
#include "store/text_encoding.h"

#include <iostream>
#include <limits>

namespace datasync {
namespace {

constexpr char typeKey[] = "type";
constexpr char sectionKey[] = "sectionFilename";
constexpr char syncIdKey[] = "syncId";
constexpr char syncSrcKey[] = "syncSrc";
constexpr char eventIndexKey[] = "syncEventIndex";
constexpr char positionKey[] = "relativePosition";
constexpr char noteKey[] = "usertext";

std::string nameOf(int id) {
    return std::to_string(static_cast<unsigned>(id));
}

void appendInteger(std::string& file, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        file += static_cast<char>(value >> shift);
}

void appendText(std::string& file, std::string_view text) {
    appendInteger(file, text.size());
    file += text;
}

void appendEntry(std::string& file, int id, Values values) {
    constexpr char positionTag = '\xE3';
    constexpr char invalidTag = '\xEF';
    const bool isPosition = values[typeKey] == "0" || values[typeKey] == "1";
    appendInteger(file, id);
    appendText(file, values[sectionKey]);
    file += isPosition ? positionTag : invalidTag;
    appendText(file, values[syncIdKey]);
    appendText(file, isPosition ? values[syncSrcKey] : "Invalid sync type");
    appendText(file, isPosition ? values[positionKey] : "");
}

} // namespace

BookBookmarks::BookBookmarks(const std::filesystem::path& folder, std::string bookId)
    : bookId_(std::move(bookId)), file_(fileForId(folder, bookmarkPrefix, bookId_, bookmarkExtension)) {
    const auto earlier = earlierFileForId(folder, bookmarkPrefix, bookId_, bookmarkExtension);
    if (!earlier || hasKeptFile(file_)) {
        store_.load(file_);
        return;
    }
    // Copied rather than moved: the earlier name may be another book's too, and that book reads it as well.
    if (store_.load(*earlier) && store_.getGroup(bookmarkGroup))
        save();
}

int BookBookmarks::add(const Position& position) {
    constexpr int positionDigits = 19;
    const int id = nextBookmarkId();
    if (id == noId)
        return noId;
    store_.addSetting(bookmarkGroup, nameOf(id),
                      {
                          {typeKey, std::to_string(position.syncType)},
                          {sectionKey, position.sectionFilename},
                          {syncIdKey, position.syncId},
                          {syncSrcKey, position.syncSrc},
                          {eventIndexKey, std::to_string(static_cast<std::uint32_t>(position.eventIndex))},
                          {positionKey, formatSignificant(position.relativePosition, positionDigits)},
                      });
    setNote(id, "");
    return id;
}

bool BookBookmarks::remove(int id) {
    const bool removed = store_.deleteSetting(bookmarkGroup, nameOf(id));
    save();
    return removed;
}

bool BookBookmarks::setNote(int id, std::string_view note) {
    // A removed bookmark stays as a tombstone until the service has heard of it: a note written there would be lost.
    const auto bookmark = store_.getLiveSetting(bookmarkGroup, nameOf(id), SettingType::Values);
    if (!bookmark)
        return false;
    bookmark->values[noteKey] = encodeBase64(note);
    bookmark->touch();
    save();
    return true;
}

std::string BookBookmarks::note(int id) const {
    const auto bookmark = store_.getLiveSetting(bookmarkGroup, nameOf(id), SettingType::Values);
    if (!bookmark || !bookmark->values.contains(noteKey))
        return {};
    return decodeBase64UnlessEmpty(bookmark->values.at(noteKey)).value_or(undecodableText);
}

std::size_t BookBookmarks::count() const {
    const auto group = store_.getGroup(bookmarkGroup);
    return group ? group->liveNames().size() : 0;
}

int BookBookmarks::idAt(std::size_t index) const {
    return index < count() ? leadingInteger(store_.getGroup(bookmarkGroup)->liveNames()[index]) : noId;
}

std::optional<std::string> BookBookmarks::toEngineFile() const {
    constexpr std::uint32_t magic = 0x10203040;
    constexpr char version = 2;
    constexpr std::uint32_t endMark = 0x04030201;
    const auto group = store_.getGroup(bookmarkGroup);
    if (!group)
        return std::nullopt;

    std::string file;
    appendInteger(file, magic);
    file += version;
    appendInteger(file, group->liveNames().size());
    for (const std::string& name : group->liveNames())
        appendEntry(file, leadingInteger(name), group->getSetting(name)->values);
    appendInteger(file, endMark);
    return file;
}

Time BookBookmarks::oldestChange() const {
    Time oldest = unsetTime;
    if (const auto group = store_.getGroup(bookmarkGroup)) {
        for (const std::string& name : group->dirtyNames()) {
            if (const Time changed = group->getSetting(name)->changed; oldest == unsetTime || changed < oldest)
                oldest = changed;
        }
    }
    return oldest;
}

std::optional<std::string> BookBookmarks::packChanges() {
    const auto group = store_.getOrCreateGroup(bookmarkGroup);
    return group->hasDirty() ? encodeBase64Text(group->toJSON().serialize()) : std::nullopt;
}

void BookBookmarks::markPacked() {
    for (const auto& [name, bookmark] : store_.getOrCreateGroup(bookmarkGroup)->settings())
        bookmark->dirty = false;
    save();
}

bool BookBookmarks::unpack(std::string_view packed) {
    SettingsGroup received;
    try {
        received = SettingsGroup::fromJSON(json::as<json::Object>(json::parse(decodeBase64(packed))));
    } catch (const json::MalformedJson& error) {
        std::cerr << error.what() << '\n';
        return false;
    }
    for (const auto& [name, bookmark] : received.settings())
        bookmark->dirty = false;
    const auto group = store_.getOrCreateGroup(bookmarkGroup);
    for (const std::string& name : group->dirtyNames())
        received.putSetting(name, group->getSetting(name));
    *group = std::move(received);
    save();
    return true;
}

void BookBookmarks::save() {
    unsaved_ = !store_.save(file_);
}

bool BookBookmarks::saveIfNeeded() {
    if (unsaved_)
        save();
    return !unsaved_;
}

int BookBookmarks::nextBookmarkId() const {
    int largest = 100;
    if (const auto group = store_.getGroup(bookmarkGroup)) {
        for (const auto& [name, bookmark] : group->settings())
            largest = std::max(largest, leadingInteger(name));
    }
    return largest == std::numeric_limits<int>::max() ? noId : largest + 1;
}

} // namespace datasync
