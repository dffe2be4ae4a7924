/// The open book's bookmarks. One id names a bookmark in the data-sync store, which holds its note, in the engine,
/// which holds its place, and in the local store; these keep the three in step. They belong to the main thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lq::bookmarks {

struct Entry {
    unsigned uid = 0;
    /// The note or, without one, the bookmark's name.
    std::string text;
    double relativePosition = 0;
};

/// The name of a bookmark without a note: its page, where the book has pages there, and the sentence that it marks, as
/// in "Page 757: The chief staple is cotton."; "Bookmark" when neither is known.
std::string nameOf(const std::optional<std::string>& pageLabel, const std::string& sentence);

/// In the order of the book. Those that the engine could not place come last.
std::vector<Entry> list();

std::optional<unsigned> atReadingPosition();

/// Adds one at the reading position. False when it could not be stored. A change that could not be written is told,
/// kept and written later.
bool saveBookmark(const std::string& bookId);
void removeBookmark(const std::string& bookId, unsigned uid);

enum class NoteSaving {
    Saved,
    /// Not written yet: the reader has been told, and it is written as soon as it can be.
    Kept,
    /// The bookmark is no longer there, removed here or on another device: nothing was stored.
    BookmarkGone,
};
NoteSaving setNote(unsigned uid, const std::string& text);

/// Gives the engine the bookmarks of the data-sync store.
void reload();

/// The engine's own file of the book's bookmarks.
std::filesystem::path getBookmarkFilepath(const std::string& bookId);

} // namespace lq::bookmarks
