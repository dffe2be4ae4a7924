/// One book's bookmarks and notes, and the file that keeps them. Each is a map of values named by its id; a deleted one
/// stays as a tombstone, so its id is never given out again.
#pragma once

#include "store/setting_store.h"

namespace datasync {

inline constexpr char bookmarkGroup[] = "bookmarks";
/// A book's file is named by its id between these.
inline constexpr char bookmarkPrefix[] = "bm_";
inline constexpr char bookmarkExtension[] = ".json";

class BookBookmarks {
public:
    static constexpr int noId = -1;

    struct Position {
        int syncType = 0;
        std::string sectionFilename;
        std::string syncId;
        std::string syncSrc;
        int eventIndex = 0;
        double relativePosition = 0;
    };

    /// Reads the book's file in the folder, if it has one.
    BookBookmarks(const std::filesystem::path& folder, std::string bookId);

    const std::string& bookId() const { return bookId_; }
    const std::filesystem::path& file() const { return file_; }

    /// Writes the file if a change could not be written when it was made. True when nothing is left unwritten.
    bool saveIfNeeded();

    /// Each change saves the file.
    int add(const Position& position);
    bool remove(int id);
    bool setNote(int id, std::string_view note);

    std::string note(int id) const;
    std::size_t count() const;
    int idAt(std::size_t index) const;

    /// The bookmarks in the reading engine's file format; nothing when the book has never had one.
    std::optional<std::string> toEngineFile() const;

    /// When the oldest change was made that has not been packed; unset when there is none.
    Time oldestChange() const;
    /// The whole group as the one text that travels to the service; nothing while no bookmark is dirty.
    std::optional<std::string> packChanges();
    /// Called once the packed text is safe elsewhere.
    void markPacked();
    /// Replaces the bookmarks by those of a packed text, keeping the dirty ones on top. A text that cannot be read
    /// changes nothing and gives false.
    bool unpack(std::string_view packed);

private:
    int nextBookmarkId() const;
    void save();

    std::string bookId_;
    std::filesystem::path file_;
    SettingStore store_;
    bool unsaved_ = false;
};

} // namespace datasync
