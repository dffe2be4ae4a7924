#include "providers/dodp/metadata_prefetch.h"

#include "providers/dodp/book_mapping.h"

namespace bs::dodp {

namespace {

/// Leaves room for other requests among the six connections that a host gets.
constexpr int requestsAtOnce = 4;

struct Run {
    dodpClient& client;
    MetadataCache& cache;
    QVector<Content::Book> books;
    Request request;
    BooksHandler done;
    int next = 0;
    int awaited = 0;
};

void advance(const std::shared_ptr<Run>& run);

void fetch(const std::shared_ptr<Run>& run, int index) {
    const auto onMetadata = [run, index](const Metadata& metadata) {
        Content::Book& book = run->books[index];
        book = bookFromMetadata(metadata.value, book);
        if (!metadata.failed())
            run->cache.remember(book);
        --run->awaited;
        advance(run);
    };
    ++run->awaited;
    run->client.getContentMetadata(run->books[index].localId, {run->request, onMetadata});
}

void advance(const std::shared_ptr<Run>& run) {
    for (; run->next < run->books.size() && run->awaited < requestsAtOnce; ++run->next) {
        if (!run->cache.applyTo(run->books[run->next]))
            fetch(run, run->next);
    }
    if (run->awaited == 0)
        run->done(std::move(run->books));
}

} // namespace

void prefetchMetadata(dodpClient& client, MetadataCache& cache, QVector<Content::Book> books, Request request,
                      BooksHandler done) {
    advance(std::make_shared<Run>(Run{client, cache, std::move(books), std::move(request), std::move(done)}));
}

} // namespace bs::dodp
