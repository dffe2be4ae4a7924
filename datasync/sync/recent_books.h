/// The library books that the reader has opened or downloaded on any device: one description for each in the general
/// store.
#pragma once

#include "sync/reading_positions.h"
#include "sync/work_counter.h"

#include <datasync/recent_books.h>

namespace datasync {

using Book = datasync_lumenquill_book;

/// The members of a Book, and the keys under which they are stored.
inline constexpr std::pair<const char*, const char * Book::*> bookFields[] = {
    {"id", &Book::id},
    {"title", &Book::title},
    {"author", &Book::author},
    {"providerTitle", &Book::providerTitle},
    {"providerid", &Book::providerid},
    {"localid", &Book::localid},
    {"thumbnailurl", &Book::thumbnailurl},
    {"mimetype", &Book::mimetype},
    {"url", &Book::url},
    {"size", &Book::size},
};

/// The provider ids of books that came from no library.
inline constexpr std::string_view noProviderId = "0";
inline constexpr std::string_view localProviderId = "00000000-0000-0000-0000-000000000001";

class RecentBooks {
public:
    RecentBooks(Host& host, Service& service, const std::shared_ptr<SettingStore>& store,
                const ReadingPositions& positions);

    /// Lists the book and sends its entry. False, with nothing done, for a book that came from no library.
    bool add(const Book& book);
    void remove(const std::string& bookId);
    bool contains(const std::string& bookId) const;

    /// Every key of every book, most recently read first; nothing when there has never been a book.
    std::optional<std::vector<Values>> list() const;
    bool exportTo(const std::filesystem::path& folder) const;

    bool sync();
    bool update();
    WorkCounter& work() { return work_; }

private:
    void onActivity(bool active);

    Host& host_;
    Service& service_;
    const std::shared_ptr<SettingStore>& store_;
    const ReadingPositions& positions_;
    WorkCounter work_;
};

} // namespace datasync
