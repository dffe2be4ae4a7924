/// The library's book records in memory, in the order in which they were added. It is a member of the book database,
/// and any thread may call it. Copies and formats of one title share an id, so a single record is named by its path.
#pragma once

#include "local/book_record.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace bs_mig {

/// A record never changes: an update puts a new one in its place. What a query returns is therefore safe to keep.
using RecordPtr = std::shared_ptr<const BookRecord>;
using Records = std::vector<RecordPtr>;

class ContentDB {
public:
    void add(BookRecord record);
    void clear();

    /// The updates say whether any record matched.
    bool removeByPath(const QString& path);
    /// Erases what is left of a deleted book. A copy that is present stays.
    bool removeDeleted(const QString& contentProviderId, const QString& localId);
    bool clearBookPaths(const QSet<QString>& paths);
    bool touchLastRead(const QString& id);
    /// Gives every pair of that name the value, or appends a pair.
    bool setNvp(const QString& id, const QString& name, const QString& value);

    /// The present records with that id.
    Records findAll(const QString& id) const;
    /// Null when there is none.
    RecordPtr findByPath(const QString& path) const;
    /// The present records of one loan.
    Records findByProvider(const QString& contentProviderId, const QString& localId) const;

    Records getAll() const;
    Records getPresent() const;
    Records getDeleted() const;
    Records getExpired() const;
    /// Part of the present records, the most recently read or added first.
    Records getRecent(std::size_t first, std::size_t count) const;
    /// The first record when none has been read, and null when there is none.
    RecordPtr getLastRead() const;

private:
    /// Made for the first query after a change.
    struct Index {
        QHash<QString, Records> presentById;
        Records presentByRecency;
    };

    template <class Matches>
    Records select(Matches matches) const;
    template <class Matches>
    bool erase(Matches matches);
    template <class Matches, class Change>
    bool update(Matches matches, Change change);
    const Index& index() const;

    mutable std::mutex mutex_;
    Records records_;
    mutable std::optional<Index> index_;
};

} // namespace bs_mig
