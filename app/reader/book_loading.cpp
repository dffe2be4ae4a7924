#include "reader/book_loading.h"

#include "platform/book_file.h"
#include "platform/configuration.h"
#include "platform/text_decoding.h"
#include "reader/mime_types.h"
#include "reader/stream_registry.h"

#include <glib.h>
#include <ust/load.h>
#include <ust/stream.h>
#include <ust/zip.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>

namespace lq {
namespace {

/// What came of trying to load, or why the engine was not asked: then an error code left by an earlier load is not
/// taken for this one's.
struct Attempt {
    enum class Unasked {
        No,
        /// There was nothing that the engine could be given.
        NothingToLoad,
        /// It is larger than anything may read whole.
        TooLarge,
    };

    /// The engine's answer.
    Attempt(bool loaded) : loaded(loaded) {}
    /// By default, nothing was given to the engine.
    Attempt(Unasked why = Unasked::NothingToLoad) : unasked(why) {}

    bool loaded = false;
    Unasked unasked = Unasked::No;
};

constexpr int pdfWidthFactor = 130;
constexpr double pdfZoomWeight = 0.465;

/// A plain text in whatever encoding it comes, which the engine then takes as UTF-8. One past what is read whole is
/// refused unread, with nothing asked of the engine.
Attempt loadText(WholeRead text) {
    if (text.fault == WholeRead::Fault::TooLarge)
        return Attempt::Unasked::TooLarge;
    if (text.bytes)
        text.bytes = decodeText(std::move(*text.bytes));
    if (!text.bytes)
        return {};
    return ust_reader_load_textUtf8_stream(StreamHandle::reading(std::move(*text.bytes)).get());
}

bool isTextFileName(std::string_view name) {
    constexpr std::string_view extension = ".txt";
    return name.size() >= extension.size() &&
           std::ranges::equal(name.substr(name.size() - extension.size()), extension, {}, g_ascii_tolower);
}

/// The first ".txt" of the archive, the text that the engine's loader of zipped text would take, within the bound of
/// what the engine reads whole: a small archive may inflate to any size.
WholeRead readZippedText(const char* path) {
    using enum WholeRead::Fault;
    registerHostStreamCallbacks();
    const StreamHandle file(ust_stream_loadFileStream(path));
    if (!file)
        return {.fault = NotOpen};
    const StreamHandle archive(ust_zip_open(file.get()));
    for (int index = 0, count = ust_zip_fileCount(archive.get()); index < count; ++index) {
        const std::string name = ust_zip_fileName(archive.get(), index);
        if (!isTextFileName(name))
            continue;
        const StreamHandle entry(ust_zip_getFile(archive.get(), name.c_str()));
        const auto bytes = std::make_shared<NSStringWriteStream>();
        switch (ust_stream_copyWholeTo(entry.get(), StreamHandle::writingTo(bytes).get())) {
        case wholeCopy_copied:
            return {.bytes = bytes->take()};
        case wholeCopy_tooLarge:
            return {.fault = TooLarge};
        case wholeCopy_failed:
            break;
        }
        return {.fault = EndedShort};
    }
    return {.fault = NotOpen};
}

Attempt loadLocation(const BookLocation& location, const BookFile& file) {
    const char* path = location.url.c_str();
    switch (loaderFor(location.mimeType)) {
    case BookLoader::Epub:
        return ust_reader_load_epub(path);
    case BookLoader::EpubFolder:
        return ust_reader_load_epub_folder(epubRootFolder(path).c_str());
    case BookLoader::Daisy202:
        return ust_reader_load_daisy202(path);
    case BookLoader::Daisy202Zip:
        return ust_reader_load_daisy202_zip(path);
    case BookLoader::Daisy3:
        return ust_reader_load_daisy3(path);
    case BookLoader::Daisy3Zip:
        return ust_reader_load_daisy3_zip(path);
    case BookLoader::Playlist:
        return ust_reader_load_m3u(path);
    case BookLoader::Mp3Zip:
        return ust_reader_load_mp3_zip(path);
    case BookLoader::Docx:
        return ust_reader_load_docx(path);
    case BookLoader::Text:
        return loadText(file.readWhole());
    case BookLoader::TextZip:
        // Read by the same guess as the text unzipped.
        return loadText(readZippedText(path));
    case BookLoader::Xhtml:
        return ust_reader_load_xhtml(path);
    case BookLoader::KddZip:
        return ust_reader_load_kdd_zip(path);
    case BookLoader::UiciZip:
        return ust_reader_load_uici_zip(path);
    case BookLoader::Pdf:
        ust_reader_load_set_pdf_settings(pdfWidthFactor, pdfZoomWeight);
        return ust_reader_load_pdf(path);
    case BookLoader::Streamed:
        ust_reader_load_setManufacturer(configuredValue("bookshelf", "dodp_manufacturer").c_str());
        return ust_reader_load_vuv(path);
    case BookLoader::None:
        break;
    }
    return {};
}

Attempt attemptLoad(const ReadingSource& source) {
    if (source.fileType == FileType::Text)
        return ust_reader_load_xhtml_stream(StreamHandle::reading(source.text).get());
    const BookLocation* location = source.getLocalLocation();
    if (!location)
        return {};
    // What would hold the engine, as a pipe that waits for a writer or a device that never ends, is left unread; the
    // failure tells what it is. A folder is the engine's to look into.
    const BookFile file = BookFile::open(location->url);
    if (!file.isOpen() && file.kind() != BookFile::Kind::Unopened && file.kind() != BookFile::Kind::Folder)
        return {};
    return loadLocation(*location, file);
}

} // namespace

LoadResult loadSource(const ReadingSource& source) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const Attempt attempt = attemptLoad(source);
    if (attempt.unasked == Attempt::Unasked::TooLarge)
        return {.errorCode = Err_TooLargeForMemory};

    LoadResult result{.loaded = attempt.loaded};
    result.milliseconds = static_cast<int>(duration_cast<milliseconds>(steady_clock::now() - start).count());
    if (attempt.unasked == Attempt::Unasked::No && !result.loaded)
        takeEngineFailure(result);
    // After a load that succeeded, the engine's code tells of a part that it read in part or not at all.
    result.incomplete = result.loaded && ust_reader_load_errors_getLatest() != 0;
    return result;
}

void takeEngineFailure(LoadResult& result) {
    result.loaded = false;
    result.errorCode = ust_reader_load_errors_getLatest();
    for (unsigned index = 0; index < ust_reader_load_errors_getCount(); ++index)
        result.errorText += ust_reader_load_errors_getText(index);
}

std::filesystem::path epubRootFolder(const std::filesystem::path& file) {
    constexpr int foldersTried = 5;
    std::filesystem::path folder = file.parent_path();
    std::error_code error;
    for (int tried = 0; tried < foldersTried && !exists(folder / "META-INF/container.xml", error); ++tried)
        folder = folder.parent_path();
    return folder;
}

} // namespace lq
