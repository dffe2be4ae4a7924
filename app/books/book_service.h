/// Brings the reader's own files onto the bookshelf, one at a time, and says how that went. Files handed over while one
/// is being added wait their turn. It belongs to the main thread. The files themselves are never changed.
#pragma once

#include "books/import_preparation.h"
#include "books/import_turns.h"
#include "library/bookshelf_module.h"
#include "platform/background.h"

namespace lq {

class LQBookService {
public:
    static LQBookService& instance();

    /// Imports each of the files in turn, after those that are waiting. A single file handed over alone opens with
    /// `autoOpen`; of several, none opens, and the reader hears how many were added once the last has been tried.
    void importBooks(const std::vector<std::filesystem::path>& files, bool autoOpen);
    bool isImporting() const { return import_ || !batch_.waiting.empty(); }
    /// How many files have been handed to `importBooks`: a mark for `afterImportsSince`.
    std::size_t importsHanded() const { return turns_.handedSoFar(); }
    /// Calls `then` once each file handed to `importBooks` since the mark has been tried, at once where none was or
    /// none is left; not after `abortBookImporting`. What comes later is not waited for.
    void afterImportsSince(std::size_t mark, std::function<void()> then);
    /// Opens a book that the reader added from a file once its file is known to be the one that was added. A file that
    /// now holds another book is that book: it is added as one of its own and opens, or, when it is already on the
    /// shelf, the reader is told so. The book whose file it was stays on the shelf either way.
    void openCheckingItsFile(BookPtr book, std::function<void()> open);

    /// Adds the file that the reader found for a book whose copy went missing, and opens it. When it is that book, its
    /// copy takes the place of the missing one, with its place and bookmarks; another book is added as one of its own.
    void findFileOf(BookPtr book, const std::filesystem::path& file);

    /// Keeps text that was dropped on My Books as a text book. False while another import runs, or when it cannot be
    /// written.
    bool importDroppedText(const std::string& text);

    /// For the end of the program.
    void abortBookImporting();

private:
    struct Import {
        std::filesystem::path file;
        bool autoOpen = false;
        std::string md5;
        LQBookShelfModule::Abort abort;
        /// The book whose file this one took the place of, or whose missing file the reader found.
        BookPtr replaced;
        bool isFoundFile = false;
        /// One of the files handed to `importBooks`, which are tried in turn.
        bool isHanded = false;
    };

    LQBookService() = default;

    /// Imports a file or a book's folder. With `autoOpen` the book then opens; otherwise onImportBookFinished is sent.
    /// False while another import runs.
    bool importBookFromURL(const std::filesystem::path& file, bool autoOpen, BookPtr replaced = nullptr,
                           bool isFoundFile = false);
    void checkForDuplicate();
    void searchPrepared(const PreparedImport& prepared);
    void importFirstOf(const Books& found);
    void finish(const Book& imported);
    void fail(const std::string& messageKey);
    /// Tells what went wrong with the file itself, naming it: it is no regular file, or it ended before its size.
    void failNamingFile(const std::string& messageKey);
    Import end();
    /// The name of the import's file, before what is said of it.
    std::string whichFile(const Import& import) const;
    void importNextWaiting();

    std::optional<Import> import_;
    /// Files handed over together, and those that came while they were added.
    struct Batch {
        std::deque<std::filesystem::path> waiting;
        int handed = 0;
        int added = 0;
        bool autoOpen = false;
    };
    Batch batch_;
    /// The files handed to `importBooks`.
    ImportTurns turns_;
    BackgroundQueue worker_;
};

} // namespace lq
