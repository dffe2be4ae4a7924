#include "local/content_db.h"

#include <QDateTime>

#include <algorithm>

namespace bs_mig {
namespace {

Time lastUse(const BookRecord& record) {
    return record.lastRead != 0 ? record.lastRead : record.addedToDb;
}

bool moreRecentlyUsed(const RecordPtr& a, const RecordPtr& b) {
    return lastUse(*a) > lastUse(*b);
}

bool isLoan(const BookRecord& record, const QString& contentProviderId, const QString& localId) {
    return record.localId == localId && record.contentProviderId == contentProviderId;
}

} // namespace

template <class Matches>
Records ContentDB::select(Matches matches) const {
    const std::lock_guard lock(mutex_);
    Records found;
    for (const RecordPtr& record : records_) {
        if (matches(*record))
            found.push_back(record);
    }
    return found;
}

template <class Matches>
bool ContentDB::erase(Matches matches) {
    const std::lock_guard lock(mutex_);
    index_.reset();
    return std::erase_if(records_, [&](const RecordPtr& record) { return matches(*record); }) > 0;
}

template <class Matches, class Change>
bool ContentDB::update(Matches matches, Change change) {
    const std::lock_guard lock(mutex_);
    bool matched = false;
    for (RecordPtr& record : records_) {
        if (!matches(*record))
            continue;
        auto changed = std::make_shared<BookRecord>(*record);
        change(*changed);
        record = std::move(changed);
        index_.reset();
        matched = true;
    }
    return matched;
}

const ContentDB::Index& ContentDB::index() const {
    if (!index_) {
        index_ = Index{};
        for (const RecordPtr& record : records_) {
            if (!record->isPresent())
                continue;
            index_->presentById[record->bookId].push_back(record);
            index_->presentByRecency.push_back(record);
        }
        std::ranges::stable_sort(index_->presentByRecency, moreRecentlyUsed);
    }
    return *index_;
}

void ContentDB::add(BookRecord record) {
    const std::lock_guard lock(mutex_);
    records_.push_back(std::make_shared<BookRecord>(std::move(record)));
    index_.reset();
}

void ContentDB::clear() {
    erase([](const BookRecord&) { return true; });
}

bool ContentDB::removeByPath(const QString& path) {
    return erase([&](const BookRecord& record) { return record.isPresent() && record.bookPath == path; });
}

bool ContentDB::removeDeleted(const QString& contentProviderId, const QString& localId) {
    return erase(
        [&](const BookRecord& record) { return !record.isPresent() && isLoan(record, contentProviderId, localId); });
}

bool ContentDB::clearBookPaths(const QSet<QString>& paths) {
    return update([&](const BookRecord& record) { return record.isPresent() && paths.contains(record.bookPath); },
                  [](BookRecord& record) { record.bookPath.clear(); });
}

bool ContentDB::touchLastRead(const QString& id) {
    const Time now = QDateTime::currentMSecsSinceEpoch();
    return update([&](const BookRecord& record) { return record.bookId == id; },
                  [&](BookRecord& record) { record.lastRead = now; });
}

bool ContentDB::setNvp(const QString& id, const QString& name, const QString& value) {
    const auto setPair = [&](BookRecord& record) {
        bool found = false;
        for (auto& pair : record.nvps) {
            if (pair.first == name) {
                pair.second = value;
                found = true;
            }
        }
        if (!found)
            record.nvps.append({name, value});
    };
    return update([&](const BookRecord& record) { return record.bookId == id; }, setPair);
}

Records ContentDB::findAll(const QString& id) const {
    const std::lock_guard lock(mutex_);
    return index().presentById.value(id);
}

RecordPtr ContentDB::findByPath(const QString& path) const {
    const Records found =
        select([&](const BookRecord& record) { return record.isPresent() && record.bookPath == path; });
    return found.empty() ? nullptr : found.front();
}

Records ContentDB::findByProvider(const QString& contentProviderId, const QString& localId) const {
    return select(
        [&](const BookRecord& record) { return record.isPresent() && isLoan(record, contentProviderId, localId); });
}

Records ContentDB::getAll() const {
    const std::lock_guard lock(mutex_);
    return records_;
}

Records ContentDB::getPresent() const {
    return select([](const BookRecord& record) { return record.isPresent(); });
}

Records ContentDB::getDeleted() const {
    return select([](const BookRecord& record) { return !record.isPresent(); });
}

Records ContentDB::getExpired() const {
    const Time now = QDateTime::currentMSecsSinceEpoch();
    return select([&](const BookRecord& record) { return record.contentExpires != 0 && record.contentExpires < now; });
}

Records ContentDB::getRecent(std::size_t first, std::size_t count) const {
    const std::lock_guard lock(mutex_);
    const Records& all = index().presentByRecency;
    first = std::min(first, all.size());
    count = std::min(count, all.size() - first);
    return {all.begin() + first, all.begin() + first + count};
}

RecordPtr ContentDB::getLastRead() const {
    const std::lock_guard lock(mutex_);
    const auto latest = std::ranges::max_element(records_, {}, &BookRecord::lastRead);
    return latest == records_.end() ? nullptr : *latest;
}

} // namespace bs_mig
