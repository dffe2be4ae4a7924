#include "api/conversion.h"

#include "local/provider_updater.h"
#include "local/xml_content_db.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace bs::dll {
namespace {

unsigned recordSize(qint64 size) {
    return static_cast<unsigned>(std::clamp<qint64>(size, 0, std::numeric_limits<unsigned>::max()));
}

template <class Record>
Record* toPairs(RecordArena& arena, const QVector<Content::MetaNvp>& pairs) {
    return linkedList(pairs, [&](const Content::MetaNvp& pair) {
        auto* record = arena.make<Record>();
        record->name = arena.copyString(pair.first);
        record->value = arena.copyString(pair.second);
        return record;
    });
}

template <class Values>
auto* toRecords(RecordArena& arena, const Values& values) {
    return linkedList(values, [&](const auto& value) { return toRecord(arena, value); });
}

/// For a book or an issue.
template <class Record>
void setLocations(RecordArena& arena, Record& record, const QVector<Content::Location>& locations) {
    record.locations = toRecords(arena, locations);
    for (const Location* location = record.locations; location; location = location->next)
        record.downloaded |= location->exists;
}

/// The record shows `shown`, while its handle stands for `book` as its provider knows it.
Book* toBook(RecordArena& arena, const Content::Book& shown, const Content::Book& book) {
    auto* record = arena.make<Book>();
    record->id = arena.copyString(shown.id);
    record->title = arena.copyString(shown.title);
    record->author = arena.copyString(shown.author);
    record->edition = arena.copyString(shown.edition);
    record->language = arena.copyString(shown.language);
    record->contentProviderId = arena.copyString(shown.contentProviderId);
    setLocations(arena, *record, shown.locations);
    record->localId = arena.copyString(shown.localId);
    record->thumbnailUrl = arena.copyString(shown.thumbnailUrl);
    record->description = arena.copyString(shown.description);
    record->metaNvp = toPairs<MetaNvp>(arena, shown.metaNvp);
    record->extra = static_cast<unsigned>(shown.flags);
    record->handle = arena.addValue(HandleType::Book, book);
    return record;
}

} // namespace

QString hostPath(const char* path) {
    return path ? QFile::decodeName(path) : QString();
}

QString hostUrl(const char* url) {
    return url && *url == '/' ? hostPath(url) : QString::fromUtf8(url);
}

bool isLocalFile(const QString& url) {
    return url.startsWith('/') && QFileInfo::exists(url);
}

std::optional<Content::Location> findLocation(const QVector<Content::Location>& locations, const QString& url,
                                              const QString& mimeType, std::optional<unsigned> size) {
    for (const Content::Location& location : locations) {
        if (location.url == url && location.mimetype == mimeType && (!size || recordSize(location.size) == size))
            return location;
    }
    return std::nullopt;
}

Location* toRecord(RecordArena& arena, const Content::Location& location) {
    auto* record = arena.make<Location>();
    record->mimetype = arena.copyString(location.mimetype);
    record->url = arena.copyUrl(location.url);
    record->exists = isLocalFile(location.url);
    record->size = recordSize(location.size);
    return record;
}

Book* toRecord(RecordArena& arena, const Content::Book& book) {
    return toBook(arena, book, book);
}

namespace {

/// What the library holds of a library's book: its copies from that library, and the reader's own books of the same id,
/// which came from no library.
QList<Content::Book> localCopiesOf(const Content::Book& book, const XMLContentDB& library) {
    QList<Content::Book> copies = library.findCopies(book);
    for (const Content::Book& copy : library.findBooks(book.id)) {
        const bool isImported = copy.contentProviderId.isEmpty() || copy.contentProviderId == "0";
        if (isImported && copy.contentProviderId != book.contentProviderId)
            copies.append(copy);
    }
    return copies;
}

} // namespace

Book* toBookInfo(RecordArena& arena, Content::Book book, const XMLContentDB& library) {
    QVector<Content::Location> localLocations;
    for (const Content::Book& copy : localCopiesOf(book, library)) {
        localLocations += copy.locations;
        for (const Content::MetaNvp& pair : copy.metaNvp) {
            if (std::ranges::count(std::as_const(book.metaNvp), pair.first, &Content::MetaNvp::first) == 0)
                book.metaNvp.append(pair);
        }
    }
    Content::Book shown = book;
    shown.locations += localLocations;
    return toBook(arena, shown, book);
}

SearchResult* toSearchResult(RecordArena& arena, const QVector<Content::Book>& books, int pageNum,
                             const XMLContentDB* library) {
    auto* record = arena.make<SearchResult>();
    record->count = books.size();
    record->pageNum = pageNum;
    record->books = linkedList(books, [&](const Content::Book& book) {
        Content::Book shown = book;
        for (const Content::Book& copy : library ? localCopiesOf(book, *library) : QList<Content::Book>()) {
            shown.locations += copy.locations;
            shown.metaNvp += copy.metaNvp;
        }
        return toBook(arena, shown, book);
    });
    return record;
}

Category* toRecord(RecordArena& arena, const bs::ContentProvider::Category& category) {
    auto* record = arena.make<Category>();
    record->name = arena.copyString(category.name);
    record->filter = arena.copyString(category.filter);
    record->renderInfo = toPairs<RenderInfo>(arena, category.renderInfo);
    record->children = toRecords(arena, category.children);
    return record;
}

Issue* toRecord(RecordArena& arena, const Content::Issue& issue) {
    const QDateTime relabelled(issue.publicationDate.date(), issue.publicationDate.time(), Qt::UTC);
    auto* record = arena.make<Issue>();
    record->id = arena.copyString(issue.id);
    record->name = arena.copyString(issue.name);
    record->edition = arena.copyString(issue.edition);
    record->publicationDate = arena.copyString(relabelled.toString(Qt::ISODate));
    setLocations(arena, *record, issue.locations);
    record->metaNvp = toPairs<MetaNvp>(arena, issue.metaNvp);
    record->handle = arena.addValue(HandleType::Issue, issue);
    return record;
}

Magazine* toRecord(RecordArena& arena, const Content::Magazine& magazine, SubscriptionUpdater* subscriptions,
                   WithIssues withIssues) {
    auto* record = arena.make<Magazine>();
    record->id = arena.copyString(magazine.id);
    record->name = arena.copyString(magazine.name);
    record->language = arena.copyString(magazine.language);
    record->contentProviderId = arena.copyString(magazine.contentProviderId);
    record->user = arena.copyString(magazine.user);
    record->subscribed = subscriptions && subscriptions->manager().database().hasMagazine(magazine);
    record->autoDownload = !subscriptions || subscriptions->checkAutoSubscription(magazine);
    record->metaNvp = toPairs<MetaNvp>(arena, magazine.metaNvp);
    if (subscriptions && withIssues == WithIssues::Yes)
        record->issues = toRecords(arena, subscriptions->manager().database().getIssues(magazine));
    record->handle = arena.addValue(HandleType::Magazine, magazine);
    return record;
}

} // namespace bs::dll
