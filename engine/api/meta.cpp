#include <ust/meta.h>

#include "api/open_book.h"
#include "foundation/load_error.h"
#include "foundation/memory_budget.h"
#include "foundation/paths.h"
#include "foundation/stream_handles.h"
#include "foundation/text.h"
#include "loaders/document_loader.h"

using namespace ust;

namespace {

/// The book that is looked into but not read.
struct Inspected {
    std::recursive_mutex mutex;
    DocumentPtr document;
};

Inspected& inspected() {
    static auto* book = new Inspected;
    return *book;
}

template <class Result, class Action>
Result withInspected(Result fallback, Action action) {
    const std::lock_guard lock(inspected().mutex);
    return guarded(fallback,
                   [&]() -> Result { return inspected().document ? action(*inspected().document) : fallback; });
}

const char* dublinCore(const Document& book, unsigned element) {
    constexpr const char* keys[] = {"dc:contributor", "dc:coverage",   "dc:creator",  "dc:date",      "dc:description",
                                    "dc:format",      "dc:identifier", "dc:language", "dc:publisher", "dc:relation",
                                    "dc:rights",      "dc:source",     "dc:subject",  "dc:title",     "dc:type"};
    if (element >= std::size(keys))
        return "";
    if (const std::string* exact = book.getMeta(keys[element]))
        return exact->c_str();
    // DAISY 3 packages write "dc:Title".
    const auto found = std::ranges::find_if(
        book.meta, [&](const auto& entry) { return equalsIgnoringCase(entry.first, keys[element]); });
    return found == book.meta.end() ? "" : found->second.c_str();
}

const char* metaEntry(unsigned index, std::string Document::MetaList::value_type::*half) {
    return withInspected(
        "", [&](Document& book) { return index < book.meta.size() ? (book.meta[index].*half).c_str() : ""; });
}

const ManifestItem* coverOf(const Document& book) {
    if (const auto marked = book.manifest.withProperty("cover-image"); !marked.empty())
        return marked.front();
    const auto isImage = [](const ManifestItem& item) { return item.mediaType.starts_with("image/"); };
    const std::string* namedId = book.getMeta("cover");
    if (const ManifestItem* named = namedId ? book.manifest.findById(*namedId) : nullptr; named && isImage(*named))
        return named;
    const auto first = std::ranges::find_if(book.manifest, isImage);
    return first == book.manifest.end() ? nullptr : &*first;
}

ust_reader_meta_FormatTypes formatType(Format format) {
    switch (format) {
    case Format::Daisy202:
    case Format::Daisy202Http:
    case Format::Daisy202Online:
    case Format::Daisy202Zip:
        return formatType_daisy2;
    case Format::Daisy3:
    case Format::Daisy3Zip:
        return formatType_daisy3;
    case Format::Epub:
        return formatType_epub2;
    case Format::Epub3:
        return formatType_epub3;
    case Format::PlainText:
        return formatType_textUtf8;
    case Format::Xhtml:
        return formatType_html;
    case Format::Docx:
        return formatType_docx;
    case Format::Pdf:
        return formatType_pdf;
    default:
        return formatType_unknown;
    }
}

} // namespace

const char* ust_reader_meta_getDublinCoreMetaData(int element) {
    return withOpenBook("", [&](Engine& engine) { return dublinCore(*engine.document(), element); });
}

double ust_reader_meta_getAudioLength() {
    return withOpenBook(0.0, [](Engine& engine) { return engine.document()->totalAudioLength; });
}

int ust_reader_meta_getClassCount(unsigned kind) {
    return withOpenBook(0, [&](Engine& engine) {
        const auto& counts = engine.document()->classCounts;
        const auto eventClass = classOfSkipItem(kind);
        return eventClass && counts.contains(*eventClass) ? counts.at(*eventClass) : 0;
    });
}

int ust_reader_meta_getBookType() {
    return withOpenBook(0, [](Engine& engine) { return static_cast<int>(engine.document()->type); });
}

int ust_reader_meta_getFormatType() {
    return withOpenBook(formatType_unknown, [](Engine& engine) { return formatType(engine.document()->formatIndex); });
}

void ust_meta_lock() {
    inspected().mutex.lock();
}

void ust_meta_unlock() {
    inspected().mutex.unlock();
}

bool ust_meta_open(int readHandle, const char* fileName, const char*, int) {
    const std::lock_guard lock(inspected().mutex);
    const DetailsReading details;
    return guarded(false, [&] {
        const DocumentLoader* loader = DocumentLoader::forExtension(getFileExtension(fromHost(fileName)));
        const StreamPtr stream = lookupReadStream(readHandle);
        if (!loader || !stream)
            return false;
        inspected().document.reset();
        // Only the package is read, but a package can be made as large as any book.
        const MemoryBudget::Scope budget;
        inspected().document = loader->load(stream);
        // What memory ran out for is missing from the details.
        MemoryBudget::check();
        return inspected().document != nullptr;
    });
}

const char* ust_meta_getDublinCoreMetaData(int element) {
    return withInspected("", [&](Document& book) { return dublinCore(book, element); });
}

unsigned ust_meta_getMetaCount() {
    return withInspected(0u, [](Document& book) { return book.meta.size(); });
}

const char* ust_meta_getMetaKey(int index) {
    return metaEntry(index, &Document::MetaList::value_type::first);
}

const char* ust_meta_getMetaValue(int index) {
    return metaEntry(index, &Document::MetaList::value_type::second);
}

bool ust_meta_writeThumbnail(int writeHandle) {
    return withInspected(false, [&](Document& book) {
        const ManifestItem* cover = coverOf(book);
        const StreamPtr image = cover ? book.load(*cover) : nullptr;
        const auto writer = lookupWriteStream(writeHandle);
        return image && writer && image->ensureOpen() && writer->writeStream(*image);
    });
}

void ust_meta_free() {
    const std::lock_guard lock(inspected().mutex);
    inspected().document.reset();
}
