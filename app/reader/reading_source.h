/// What the reading screen is asked to open. It is a copy of the bookshelf's record, so it stays valid whatever becomes
/// of that record.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lq {

/// A file that another application hands over is imported first, and so opens as a book of the bookshelf.
enum class FileType {
    Book,
    Issue,
    /// Pasted into My Texts.
    Text,
};

struct BookLocation {
    std::string mimeType;
    /// A path once the file is on this device.
    std::string url;
    bool exists = false;
};

/// What the source's owner does for the reader, always on the main thread. Any of these may be left empty.
struct SourceActions {
    std::function<void(bool loaded, const std::string& mimeType, int milliseconds, bool screenReader)> logOpened;
    /// Records the book as the last one read, or the issue as read.
    std::function<void()> markRead;
    std::function<void(const std::string& name, const std::string& value)> setMeta;
    std::function<void()> showDetails;
    std::function<void()> openInOtherApplication;
    /// Reports a book or an issue that the engine would not load.
    std::function<void(const std::string& json)> registerFailedBook;

    /// Set only when the source's library is known.
    std::function<void(const std::string& message)> showServerMessage;
    /// Takes a book off the bookshelf without returning its loan.
    std::function<void()> removeFromShelf;
    /// Set for a book that has just been imported: it stays in the library only once it has opened.
    std::function<void()> forgetUnopened;
};

struct ReadingSource {
    FileType fileType = FileType::Book;
    std::string id;
    std::string title;
    /// For an issue, its edition.
    std::string author;
    std::string providerId;
    std::string providerTitle;
    /// The "serverEncoding" setting of the library, by which a streamed book reads its service's answers.
    std::string serverEncoding;
    std::string localId;
    std::string thumbnailUrl;
    /// The cover's picture on this device, if there is one.
    std::filesystem::path cover;
    std::vector<BookLocation> locations;
    std::map<std::string, std::string> meta;
    /// A pasted text as the reader gave it, and as XHTML.
    std::string plainText;
    std::string text;
    SourceActions actions;

    bool isBook() const { return fileType == FileType::Book; }

    /// The first location on this device, preferring one that is not streamed. Null when there is none.
    const BookLocation* getLocalLocation() const;
    /// Null when the book has no such value.
    const char* getMetaNvpValue(const std::string& name) const;
};

/// Calls an action that may have been left empty.
template <typename Action, typename... Arguments>
void perform(const Action& action, Arguments&&... arguments) {
    if (action)
        action(std::forward<Arguments>(arguments)...);
}

} // namespace lq
