#include "reader/bookmarks.h"

#include "account/file_troubles.h"

#include "account/data_service.h"
#include "account/identity.h"
#include "account/unsaved_changes.h"
#include "platform/folders.h"
#include "reader/stream_registry.h"
#include "shell/localization.h"
#include "shell/text_format.h"

#include <datasync/bookmarks.h>
#include <ust/bookmarks.h>
#include <ust/contents.h>
#include <ust/position.h>
#include <ust/stream.h>
#include <ust/text_settings.h>

#include <algorithm>
#include <unordered_set>

namespace lq::bookmarks {
namespace {

constexpr unsigned noBookmark = 0xFFFFFFFF;

/// The data-sync store keeps in memory what it could not write, until a later save holds. False when it is kept.
bool keepSaving(const char* failureKey) {
    // Their folder is not the data folder, and may be the one that cannot be written.
    if (datasync_lq_bookmarks_save())
        return true;
    unsaved::report(
        "bookmarks",
        {failureKey, "storage-saved_again", fileTroubles::whyNotSaved(QIDHelper::getDataSyncBookmarksDir())},
        datasync_lq_bookmarks_save);
    return false;
}

void writeFileAndRefresh(const std::string& bookId) {
    const auto bytes = std::make_shared<NSStringWriteStream>();
    const StreamHandle handle = StreamHandle::writingTo(bytes);
    if (ust_reader_bookmark_write(handle.get()))
        replaceFile(getBookmarkFilepath(bookId), bytes->take());
    ust_reader_textSettings_refresh();
}

Entry entryFor(unsigned uid) {
    const double relativePosition = ust_reader_bookmark_getRelativePosition(uid);
    std::string text = textOrEmpty(datasync_lq_bookmarks_getUserText(static_cast<int>(uid)));
    if (text.empty()) {
        std::optional<std::string> pageLabel;
        if (const unsigned page = ust_reader_relativeposition_pageAt(relativePosition);
            page < ust_reader_pages_getCount())
            pageLabel = trimmed(textOrEmpty(ust_reader_pages_getText(page)));
        text = nameOf(pageLabel, textOrEmpty(ust_reader_bookmark_getSentence(uid)));
    }
    return {uid, std::move(text), relativePosition};
}

/// Line breaks and runs of spaces become one space each.
std::string onOneLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!space)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    return trimmed(line);
}

} // namespace

std::string nameOf(const std::optional<std::string>& pageLabel, const std::string& sentence) {
    constexpr std::size_t longestQuote = 100;
    const std::string quote = shortened(onOneLine(sentence), longestQuote);
    if (!pageLabel || pageLabel->empty())
        return quote.empty() ? LocalizedString("bookmarks-create_note") : quote;
    const std::string page = LocalizedString("bookmarks-page") + ' ' + *pageLabel;
    return quote.empty() ? page : page + ": " + quote;
}

std::vector<Entry> list() {
    std::unordered_set<unsigned> placed;
    for (unsigned index = 0, count = ust_reader_bookmark_getCount(); index < count; ++index)
        placed.insert(ust_reader_bookmark_getUid(index));

    std::vector<Entry> entries;
    for (int index = 0, count = datasync_lq_bookmarks_count(); index < count; ++index)
        entries.push_back(entryFor(datasync_lq_bookmarks_getIdAt(index)));
    std::ranges::stable_sort(entries, {}, [&](const Entry& entry) {
        return std::pair(!placed.contains(entry.uid), entry.relativePosition);
    });
    return entries;
}

std::optional<unsigned> atReadingPosition() {
    const unsigned uid = ust_reader_bookmark_get();
    return uid == noBookmark ? std::nullopt : std::optional(uid);
}

bool saveBookmark(const std::string& bookId) {
    const std::string sectionId = textOrEmpty(ust_reader_position_getSectionId());
    const std::string syncId = textOrEmpty(ust_reader_position_getSyncId());
    const std::string source = textOrEmpty(ust_reader_position_getSrc());
    const std::string text = textOrEmpty(ust_reader_currenttext_get());
    const int uid =
        datasync_lq_bookmarks_add(!ust_reader_position_isText(), sectionId.c_str(), syncId.c_str(), source.c_str(),
                                  ust_reader_position_getEventIndex(), text.c_str(), ust_reader_relativeposition_get());
    if (uid < 0)
        return false;
    if (!ust_reader_bookmark_add(uid)) {
        datasync_lq_bookmarks_delete(uid);
        return false;
    }
    keepSaving("storage-bookmark_not_saved");
    writeFileAndRefresh(bookId);
    return true;
}

void removeBookmark(const std::string& bookId, unsigned uid) {
    datasync_lq_bookmarks_delete(static_cast<int>(uid));
    ust_reader_bookmark_remove(uid);
    LQDataService::instance().removeNoteWithId(static_cast<int>(uid));
    keepSaving("storage-bookmark_not_saved");
    writeFileAndRefresh(bookId);
}

NoteSaving setNote(unsigned uid, const std::string& text) {
    if (!datasync_lq_bookmarks_setUserText(static_cast<int>(uid), text.c_str()))
        return NoteSaving::BookmarkGone;
    return keepSaving("storage-note_not_saved") ? NoteSaving::Saved : NoteSaving::Kept;
}

void reload() {
    const std::filesystem::path file = QIDHelper::getDataSyncBookmarksDir() / "datasync_bookmarks.json";
    // After a failed export the file still holds the bookmarks of another book.
    if (datasync_lq_bookmarks_export(file.c_str()))
        ust_reader_bookmark_read(StreamHandle(ust_stream_loadFileStream(file.c_str())).get());
    ust_reader_textSettings_refresh();
}

std::filesystem::path getBookmarkFilepath(const std::string& bookId) {
    return documentsFolder() / (safeFileName(bookId) + "+bookmark");
}

} // namespace lq::bookmarks
