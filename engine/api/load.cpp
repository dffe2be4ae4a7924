#include <ust/load.h>

#include "api/load_procedure.h"
#include "api/open_book.h"
#include "foundation/load_error.h"
#include "foundation/stream_handles.h"
#include "loaders/content_type.h"
#include "loaders/custom_document.h"
#include "loaders/daisy202.h"
#include "loaders/daisy3.h"
#include "loaders/dodp_loader.h"
#include "loaders/epub.h"
#include "loaders/kdd.h"
#include "loaders/mp3_book.h"
#include "loaders/plain_text.h"
#include "loaders/uici.h"
#include "loaders/vuv.h"
#include "loaders/xhtml_document.h"
#include "office/docx_loader.h"
#include "office/pdf_loader.h"

#include <algorithm>

using namespace ust;

namespace {

struct LoaderRow {
    std::string_view mediaType;
    bool (*load)(const char* path);
};

constexpr LoaderRow loadFunctions[] = {
    {"EPUB", ust_reader_load_epub},
    {"application/epub", ust_reader_load_epub},
    {"application/epub+zip", ust_reader_load_epub},
    {"application/epub3+zip", ust_reader_load_epub},
    {"application/epub3+zip+zip", ust_reader_load_epub},
    {"application/epub+zip+zip", ust_reader_load_epub},
    {"application/epub3TextOnly+zip", ust_reader_load_epub},
    {"application/ebrl+zip", ust_reader_load_epub},
    {"application/x-daisy202", ust_reader_load_daisy202},
    {"application/x-daisy202TextAndAudio", ust_reader_load_daisy202},
    {"application/x-daisy202TextOnly", ust_reader_load_daisy202},
    {"application/x-daisy202AudioOnly", ust_reader_load_daisy202},
    {"application/x-daisy202+zip", ust_reader_load_daisy202_zip},
    {"application/x-daisy202TextAndAudio+zip", ust_reader_load_daisy202_zip},
    {"application/x-daisy202TextOnly+zip", ust_reader_load_daisy202_zip},
    {"application/x-daisy202AudioOnly+zip", ust_reader_load_daisy202_zip},
    {"application/x-daisy3", ust_reader_load_daisy3},
    {"application/x-daisy3TextAndAudio", ust_reader_load_daisy3},
    {"application/x-daisy3TextOnly", ust_reader_load_daisy3},
    {"application/x-daisy3AudioOnly", ust_reader_load_daisy3},
    {"application/x-daisy3+zip", ust_reader_load_daisy3_zip},
    {"application/x-daisy3TextAndAudio+zip", ust_reader_load_daisy3_zip},
    {"application/x-daisy3TextOnly+zip", ust_reader_load_daisy3_zip},
    {"application/x-daisy3AudioOnly+zip", ust_reader_load_daisy3_zip},
    {"text/html", ust_reader_load_xhtml},
    {"text/htm", ust_reader_load_xhtml},
    {"application/x-daisy3-dtbook", ust_reader_load_xhtml},
    {"text/plain", ust_reader_load_textUtf8},
    {"text/plain; charset=\"utf-8\"", ust_reader_load_textUtf8},
    {"text/plain+zip", ust_reader_load_textUtf8_zip},
    {"application/kdd+zip", ust_reader_load_kdd_zip},
    {"application/uici", ust_reader_load_uici_zip},
    {"application/mpegurl", ust_reader_load_m3u},
    {"application/x-m3u", ust_reader_load_m3u},
    {"application/mp3+zip", ust_reader_load_mp3_zip},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", ust_reader_load_docx},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document+zip", ust_reader_load_docx},
    {"application/vnd.google-apps.document", ust_reader_load_docx},
    {"application/msword+zip", ust_reader_load_docx},
    {"application/pdf", ust_reader_load_pdf},
    {"application/pdf+zip", ust_reader_load_pdf},
};

const LoaderRow* rowFor(std::string_view mediaType) {
    const auto* row = std::ranges::find(loadFunctions, mediaType, &LoaderRow::mediaType);
    return row == std::end(loadFunctions) ? nullptr : row;
}

bool loadPath(const LoadTimer& timer, const char* path, DocumentPtr (*loader)(const std::string&)) {
    return loadDocument(timer, [&] { return loader(fromHost(path)); });
}

/// A stream has no name, and above all no folder whose files it could ask for.
bool loadStream(const LoadTimer& timer, int handle, DocumentPtr (*loader)(const StreamPtr&, const std::string&)) {
    return loadDocument(timer, [&] { return loader(lookupReadStream(handle), "/tmp/stream"); });
}

bool loadLoan(const LoadTimer& timer, const char* url, const char* userName, const char* password,
              const char* contentId, DocumentPtr (*loader)(const DODPLoan&)) {
    return loadDocument(timer, [&] {
        return loader({fromHost(url), fromHost(userName), fromHost(password), fromHost(contentId)});
    });
}

/// The DAISY 2.02 loads share theirs, and so do the two kinds of MP3 book.
LoadTimer daisy202Timer() {
    return timerFor("ust_reader_load_daisy202");
}

LoadTimer mp3Timer() {
    return timerFor("ust_reader_load_m3u");
}

/// The host's builder gets a plain function, which has no other way to find its build.
thread_local CustomDocumentState* currentBuild = nullptr;

bool addCustomItem(unsigned number, const char* text, unsigned length, char* data) {
    using enum CustomItemType;
    const auto type = static_cast<CustomItemType>(number);
    const std::string_view given = text ? std::string_view(text, length) : "";
    return guarded(false, [&] {
        if (!currentBuild || !currentBuild->addItem(type, given))
            return false;
        const bool isSection = type == Section || type == NamedSection;
        if (data && (isSection || type == Paragraph || type == Image || type == Page)) {
            const std::string answer = isSection ? std::string(given) : currentBuild->paragraph()->id();
            data[answer.copy(data, answer.size())] = '\0';
        }
        return true;
    });
}

} // namespace

bool ust_reader_load(const char* path, const char* mediaType) {
    clearLoadErrors();
    replaceLoadError(LoadError::None);
    const LoaderRow* row = guarded<const LoaderRow*>(
        nullptr, [&] { return rowFor(mediaType && *mediaType ? mediaType : detectContentType(fromHost(path))); });
    // Detection that could not open an archive has said so among the messages; the code tells that the kind of book
    // is unknown, unless the archive is damaged, which is what the reader needs to hear.
    if (!row && latestLoadError != LoadError::Damaged)
        replaceLoadError(LoadError::UnknownType);
    return row && row->load(path);
}

bool ust_reader_load_isSupported(const char*, const char* mediaType) {
    return rowFor(fromHost(mediaType)) != nullptr;
}

bool ust_reader_load_epub(const char* path) {
    return loadPath(timerFor("ust_reader_load_epub"), path, loadEpubDocument);
}

bool ust_reader_load_epub_folder(const char* path) {
    return loadPath(timerFor("ust_reader_load_epub_folder"), path, loadEpubFolder);
}

bool ust_reader_load_epub_stream(int handle) {
    return loadDocument(timerFor("ust_reader_load_epub_stream"),
                        [&] { return loadEpubDocument(lookupReadStream(handle), EpubExtent::Whole); });
}

bool ust_reader_load_daisy202(const char* path) {
    return loadPath(daisy202Timer(), path, loadDaisy202Document);
}

bool ust_reader_load_daisy202_zip(const char* path) {
    return loadPath(daisy202Timer(), path, loadDaisy202DocumentZip);
}

bool ust_reader_load_daisy202_HTTP(const char* url) {
    return loadPath(daisy202Timer(), url, loadDaisy202DocumentHTTP);
}

bool ust_reader_load_daisy202_DODPv1(const char* url, const char* userName, const char* password,
                                     const char* contentId) {
    return loadLoan(daisy202Timer(), url, userName, password, contentId, loadDaisy202DocumentDODP);
}

bool ust_reader_load_epub_DODPv1(const char* url, const char* userName, const char* password, const char* contentId) {
    return loadLoan(timerFor("ust_reader_load_epub_DODPv1"), url, userName, password, contentId, loadEpubDODPv1);
}

bool ust_reader_load_vuv(const char* path) {
    return loadPath(timerFor("ust_reader_load_vuv"), path, loadVuvDocument);
}

void ust_reader_load_setManufacturer(const char* name) {
    dodp::setManufacturer(fromHost(name));
}

bool ust_reader_load_daisy3(const char* path) {
    return loadPath(timerFor("ust_reader_load_daisy3"), path, loadDaisy3Document);
}

bool ust_reader_load_daisy3_zip(const char* path) {
    return loadPath(timerFor("ust_reader_load_daisy3Zip", LogLevel::Error), path, loadDaisy3ZipDocument);
}

bool ust_reader_load_xhtml(const char* path) {
    return loadPath(timerFor("ust_reader_load_xhtml", LogLevel::Error), path, loadXhtmlDocument);
}

bool ust_reader_load_xhtml_stream(int handle) {
    return loadStream(timerFor("ust_reader_load_xhtmlStream", LogLevel::Error), handle, loadXhtmlStreamDocument);
}

bool ust_reader_load_textUtf8(const char* path) {
    return loadPath(timerFor("ust_reader_load_textUTF8"), path, loadPlainTextUTF8Document);
}

bool ust_reader_load_textUtf8_zip(const char* path) {
    return loadPath(timerFor("ust_reader_load_textUtf8_zip"), path, loadPlainTextZip);
}

bool ust_reader_load_textUtf8_stream(int handle) {
    return loadStream(timerFor("ust_reader_load_textUTF8Stream"), handle, loadPlainTextUTF8StreamDocument);
}

bool ust_reader_load_kdd_zip(const char* path) {
    return loadPath(timerFor("ust_reader_load_kdd"), path, loadKddDocument);
}

bool ust_reader_load_uici_zip(const char* path) {
    return loadPath(timerFor("ust_reader_load_uici"), path, loadUiciDocument);
}

bool ust_reader_load_m3u(const char* path) {
    return loadPath(mp3Timer(), path, loadM3uDocument);
}

bool ust_reader_load_mp3_zip(const char* path) {
    return loadPath(mp3Timer(), path, loadMp3ZipDocument);
}

bool ust_reader_load_docx(const char* path) {
    return loadPath(timerFor("ust_reader_load_docx"), path, loadDocxDocument);
}

bool ust_reader_load_pdf(const char* path) {
    return loadPath({"#ust_reader_pdf", "#ust_reader_load_pdf_fail", LogLevel::Info, false}, path, loadPdfDocument);
}

void ust_reader_load_set_pdf_settings(int widthFactor, double zoomWeight) {
    setPdfSettings({static_cast<float>(zoomWeight), widthFactor});
}

void ust_reader_load_set_pdf_password(const char* password) {
    setPdfPassword(fromHost(password));
}

bool ust_reader_load_custom(bool (*build)(ust_reader_load_AddItem), unsigned (*loadResource)(const char*)) {
    const auto runBuilder = [&](CustomDocumentState& state) {
        currentBuild = &state;
        const bool built = build && build(addCustomItem);
        currentBuild = nullptr;
        return built;
    };
    const auto askHost = [loadResource](const std::string& name, const std::string&) {
        return loadResource ? lookupReadStream(static_cast<int>(loadResource(name.c_str()))) : nullptr;
    };
    return loadDocument({"#ust_reader_custom", "#ust_reader_load_custom_fail"},
                        [&] { return loadCustomDocument(runBuilder, askHost); });
}

void ust_reader_load_setTempDir(const char* path) {
    loadFolders().temporary = fromHost(path);
}

void ust_reader_load_setAppDataDir(const char* path) {
    loadFolders().appData = fromHost(path);
}

void ust_reader_load_setCAPath(const char* path) {
    loadFolders().certificateAuthorities = fromHost(path);
}

void ust_reader_load_setReplaceMp3WithTTS(bool replace) {
    withOpenBook(false, [&](Engine&) {
        reader().setSpeechReplacesAudio(replace);
        return true;
    });
}

int ust_reader_load_errors_getLatest() {
    return static_cast<int>(latestLoadError.load());
}

unsigned ust_reader_load_errors_getCount() {
    return getLoadErrorCount();
}

const char* ust_reader_load_errors_getText(unsigned index) {
    return getLoadError(index);
}
