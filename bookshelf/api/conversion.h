/// Turns the engine's values into the records that the host reads, on the engine's thread.
#pragma once

#include "api/record_arena.h"
#include "core/provider_types.h"

#include <bookshelf/records.h>

#include <optional>

namespace bs {
class SubscriptionUpdater;
class XMLContentDB;
} // namespace bs

namespace bs::dll {

/// A path from the host, in the bytes that name it on the disk (`QFile::decodeName`); empty for null.
QString hostPath(const char* path);
/// A location's address from the host: a path where it is absolute, else UTF-8 text.
QString hostUrl(const char* url);

/// Only an absolute path is a file of this machine.
bool isLocalFile(const QString& url);

/// The first of the locations with that address and type and, when one is given, that size.
std::optional<Content::Location> findLocation(const QVector<Content::Location>& locations, const QString& url,
                                              const QString& mimeType, std::optional<unsigned> size = {});

Location* toRecord(RecordArena& arena, const Content::Location& location);
Book* toRecord(RecordArena& arena, const Content::Book& book);
Issue* toRecord(RecordArena& arena, const Content::Issue& issue);
Category* toRecord(RecordArena& arena, const bs::ContentProvider::Category& category);

/// A provider's book with the locations of its local copies, and those of their pairs that it lacks.
Book* toBookInfo(RecordArena& arena, Content::Book book, const XMLContentDB& library);

/// With a `library`, the local copies of each book add their locations and pairs to its record.
SearchResult* toSearchResult(RecordArena& arena, const QVector<Content::Book>& books, int pageNum,
                             const XMLContentDB* library = nullptr);

enum class WithIssues { No, Yes };

/// `subscriptions` is null when the engine keeps none.
Magazine* toRecord(RecordArena& arena, const Content::Magazine& magazine, SubscriptionUpdater* subscriptions,
                   WithIssues withIssues);

} // namespace bs::dll
