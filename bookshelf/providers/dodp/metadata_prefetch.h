/// Completes a page of listed books with their metadata before it is shown. For the bookshelf thread.
#pragma once

#include "providers/dodp/metadata_cache.h"
#include "providers/dodp/protocol/client.h"

namespace bs::dodp {

using BooksHandler = std::function<void(QVector<Content::Book>)>;

/// Takes what the cache has and asks for the rest, a few at a time, then hands over all the books in their order. The
/// run stops, without `done`, when the request ends or the client goes. The cache must outlive the client.
void prefetchMetadata(dodpClient& client, MetadataCache& cache, QVector<Content::Book> books, Request request,
                      BooksHandler done);

} // namespace bs::dodp
