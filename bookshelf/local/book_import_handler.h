/// Imports a book that the reader picked: copies it into a scratch folder of the library on the thread pool, and then
/// has the library move it into place. The source is only read. An import handle owns the handler; it is started on the
/// bookshelf thread, and any thread may abort it, destroy it or watch its record.
#pragma once

#include "local/pre_import.h"

#include <bookshelf/records.h>

#include <functional>
#include <memory>

namespace bs {

class LocalContent;

class BookImportHandler {
public:
    explicit BookImportHandler(ImportParam param);
    /// Aborts, without waiting for the copy to stop.
    ~BookImportHandler();
    BookImportHandler(const BookImportHandler&) = delete;
    BookImportHandler& operator=(const BookImportHandler&) = delete;

    dll::BookImportProgress& progress();

    /// `report` runs on the bookshelf thread after the record has changed, once for changes that come close together.
    /// The library must wait for the thread pool before it goes.
    void start(LocalContent& library, std::function<void()> report);

    /// Has no effect once the files are copied.
    void abort();

private:
    class Job;

    std::shared_ptr<Job> job_;
};

} // namespace bs
