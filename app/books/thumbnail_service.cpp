#include "books/thumbnail_service.h"

#include "library/book_facts.h"
#include "library/bookshelf_module.h"
#include "platform/book_file.h"
#include "platform/folders.h"
#include "platform/http.h"
#include "reader/mime_types.h"
#include "reader/stream_registry.h"

#include <cairomm/context.h>
#include <glibmm/checksum.h>
#include <glibmm/convert.h>
#include <poppler.h>
#include <ust/gobject_ptr.h>
#include <ust/meta.h>
#include <ust/stream.h>

namespace lq {
namespace {

constexpr int thumbnailSize = 300;
constexpr std::size_t mostCoversInMemory = 200;

bool hasRemoteCover(const Book& book) {
    return g_ascii_strncasecmp(book.thumbnailUrl.c_str(), "http", 4) == 0;
}

/// A book that had no cover may have one once it is on this device.
std::string keyOf(const Book& book) {
    return hasRemoteCover(book) ? book.thumbnailUrl : book.id + (book.downloaded ? "+" : "-");
}

bool drawFirstPage(const std::string& file, const std::filesystem::path& target, int& pageCount) {
    // Poppler reads the file that was opened, and takes its descriptor.
    BookFile opened = BookFile::open(file);
    const ust::GObjectPtr<PopplerDocument> document(
        opened.isOpen() ? poppler_document_new_from_fd(opened.release(), nullptr, nullptr) : nullptr);
    pageCount = document ? poppler_document_get_n_pages(document.get()) : 0;
    const ust::GObjectPtr<PopplerPage> page(pageCount > 0 ? poppler_document_get_page(document.get(), 0) : nullptr);
    double width = 0;
    double height = 0;
    if (page)
        poppler_page_get_size(page.get(), &width, &height);
    if (!(width > 0 && height > 0))
        return false;

    const double scale = thumbnailSize / std::max(width, height);
    const auto picture = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, static_cast<int>(std::ceil(width * scale)),
                                                     static_cast<int>(std::ceil(height * scale)));
    const auto canvas = Cairo::Context::create(picture);
    canvas->set_source_rgb(1, 1, 1);
    canvas->paint();
    canvas->scale(scale, scale);
    poppler_page_render(page.get(), canvas->cobj());
    return cairo_surface_write_to_png(picture->cobj(), target.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool copyCover(const Location& location, const std::filesystem::path& target) {
    const StreamHandle book(ust_stream_loadFileStream(location.url.c_str()));
    const StreamHandle picture(ust_stream_newWriteFileStream(target.c_str()));
    ust_meta_lock();
    const bool copied = ust_meta_open(book.get(), location.url.c_str(), location.mimeType.c_str(), 0) &&
                        ust_meta_writeThumbnail(picture.get());
    ust_meta_free();
    ust_meta_unlock();
    return copied;
}

} // namespace

Glib::RefPtr<Gdk::Pixbuf> decodeCover(const std::filesystem::path& file) {
    // Decoded whole before it is scaled, a picture that declares 20,000 by 20,000 pixels would take over a gigabyte.
    constexpr std::int64_t mostPixels = 50'000'000;
    int width = 0;
    int height = 0;
    if (!gdk_pixbuf_get_file_info(file.c_str(), &width, &height) || std::int64_t{width} * height > mostPixels)
        return {};
    return Glib::wrap(gdk_pixbuf_new_from_file_at_size(file.c_str(), thumbnailSize, thumbnailSize, nullptr));
}

bool makeThumbnail(const Location& location, const std::filesystem::path& target, int& pageCount) {
    const std::filesystem::path partial = target.string() + ".partial";
    const bool made = isPDFContent(location.mimeType) ? drawFirstPage(location.url, partial, pageCount)
                                                      : copyCover(location, partial);
    std::error_code error;
    if (made)
        rename(partial, target, error);
    const bool kept = made && !error;
    remove(partial, error);
    return kept;
}

LQThumbnailService& LQThumbnailService::instance() {
    static LQThumbnailService service;
    return service;
}

std::filesystem::path LQThumbnailService::thumbnailPathForBook(const Book& book) {
    if (hasRemoteCover(book))
        return cacheFolder() / "covers" / safeFileName(book.thumbnailUrl);
    return documentsFolder() / "thumbnails" / safeFileName(book.id);
}

Glib::RefPtr<Gdk::Pixbuf> LQThumbnailService::requestThumbnailForBook(const BookPtr& book) {
    const std::string key = keyOf(*book);
    if (const auto found = index_.find(key); found != index_.end()) {
        covers_.splice(covers_.begin(), covers_, found->second);
        return covers_.front().second;
    }
    if (!asked_.insert(key).second)
        return {};
    if (std::error_code error; !hasRemoteCover(*book) || exists(thumbnailPathForBook(*book), error)) {
        load(book, {});
        return {};
    }
    sendHttpRequest({.url = urlEncode(book->thumbnailUrl)}, [this, book](const HttpResponse& response) {
        if (response.isOk())
            load(book, response.body);
    });
    return {};
}

void LQThumbnailService::load(const BookPtr& book, std::string fetched) {
    const auto loaded = calledOnMainThread(sigc::slot<void(Glib::RefPtr<Gdk::Pixbuf>, int)>(
        [this, book](Glib::RefPtr<Gdk::Pixbuf> picture, int pageCount) {
            if (const std::string pages = std::to_string(pageCount);
                pageCount > 0 && pages != book->meta.value("X-maxPageNormal"))
                LQBookShelfModule::instance().setBookMeta(book->id, "X-maxPageNormal", pages);
            if (picture)
                keep({keyOf(*book), picture});
        }));
    worker_.add([book, fetched = std::move(fetched), loaded](std::stop_token) {
        const std::filesystem::path file = thumbnailPathForBook(*book);
        std::error_code error;
        create_directories(file.parent_path(), error);
        int pageCount = 0;
        if (!fetched.empty())
            replaceFile(file, fetched);
        else if (const Location* location = getLocalLocation(*book); location && !exists(file, error))
            makeThumbnail(*location, file, pageCount);
        const auto picture = decodeCover(file);
        if (!picture)
            remove(file, error);
        loaded(picture, pageCount);
    });
}

void LQThumbnailService::keep(Cover cover) {
    asked_.erase(cover.first);
    if (index_.contains(cover.first))
        return;
    covers_.push_front(std::move(cover));
    index_[covers_.front().first] = covers_.begin();
    if (covers_.size() > mostCoversInMemory) {
        index_.erase(covers_.back().first);
        covers_.pop_back();
    }
    thumbnailReady();
}

void LQThumbnailService::removeThumbnailForBook(const Book& book) {
    std::error_code error;
    remove(thumbnailPathForBook(book), error);
    asked_.erase(keyOf(book));
    if (const auto found = index_.extract(keyOf(book)))
        covers_.erase(found.mapped());
}

} // namespace lq
