// Reads an input as each of the files that the reading engine writes: bookmarks, history and a document's snapshot.

#include "document/snapshot.h"
#include "foundation/memorystream.h"
#include "fuzz/harness.h"
#include "loaders/xhtml_document.h"
#include "support/book_builder.h"
#include "support/folders.h"

#include <ust/bookmarks.h>
#include <ust/load.h>
#include <ust/navigation.h>
#include <ust/stream.h>

namespace fuzz {
namespace {

/// The folder of the book that bookmarks and history refer to, which is open from the first call on.
const test::TempFolder& bookFolder() {
    static const test::TempFolder folder;
    [[maybe_unused]] static const bool loaded = ust_reader_load_xhtml(
        folder.write("book.html", test::xhtmlOf("<h1 id='a'>One</h1><p>Two. <em>Three</em>.</p><p>Four.</p>")).c_str());
    return folder;
}

std::string writtenBy(bool (*write)(int stream)) {
    const std::filesystem::path file = bookFolder() / "written";
    const int stream = ust_stream_newWriteFileStream(file.c_str());
    write(stream);
    ust_stream_destroyStream(stream);
    return test::readFile(file);
}

} // namespace

std::vector<std::string> seeds() {
    ust::serializer::MemoryWriter snapshot;
    ust::writeDocument(snapshot, *ust::loadXhtmlDocument(bookFolder() / "book.html"));
    for (const unsigned uid : {1, 2}) {
        ust_reader_navigation_next();
        ust_reader_bookmark_add(uid);
        ust_reader_history_updateLastPosition();
    }
    return {snapshot.bytes(), writtenBy(ust_reader_bookmark_write), writtenBy(ust_reader_history_write)};
}

void tryInput(std::string_view input) {
    const std::filesystem::path file = bookFolder().write("input", input);
    for (const auto read : {ust_reader_bookmark_read, ust_reader_history_read}) {
        const int stream = ust_stream_loadFileStream(file.c_str());
        read(stream);
        ust_stream_destroyStream(stream);
    }
    ust_reader_bookmark_navigateTo(ust_reader_bookmark_getUid(0));
    ust_reader_history_navigateToLastPosition();

    ust::serializer::StreamReader snapshot(std::make_shared<ust::memorystream>(std::string(input)));
    ust::readDocument(snapshot);
}

} // namespace fuzz
