/// The books' cover pictures: fetched from their libraries or made from their files, and kept on disk. It belongs to
/// the main thread; files are read and pictures decoded on a thread of its own.
#pragma once

#include "library/records.h"
#include "platform/background.h"

#include <filesystem>
#include <gdkmm/pixbuf.h>
#include <list>
#include <set>
#include <unordered_map>

namespace lq {

/// Writes a PDF's first page, or another book's own cover, to `target`; all of it or nothing. Any thread may call it.
/// `pageCount` is set for a PDF.
bool makeThumbnail(const Location& location, const std::filesystem::path& target, int& pageCount);

/// The cover picture scaled for the shelf; null for a file that is no picture, or a picture past the pixel budget,
/// which is not decoded. Any thread may call it.
Glib::RefPtr<Gdk::Pixbuf> decodeCover(const std::filesystem::path& file);

class LQThumbnailService {
public:
    static LQThumbnailService& instance();

    /// Where the book's picture is, once it has been fetched or made.
    static std::filesystem::path thumbnailPathForBook(const Book& book);

    /// The cover if it is at hand. Otherwise it is null, and `thumbnailReady` follows if the book has one.
    Glib::RefPtr<Gdk::Pixbuf> requestThumbnailForBook(const BookPtr& book);
    sigc::signal<void()> thumbnailReady;

    void removeThumbnailForBook(const Book& book);
    /// For the end of the program.
    void stop() { worker_.stop(); }

private:
    using Cover = std::pair<std::string, Glib::RefPtr<Gdk::Pixbuf>>;

    LQThumbnailService() = default;

    void load(const BookPtr& book, std::string fetched);
    void keep(Cover cover);

    /// The most recently shown first.
    std::list<Cover> covers_;
    std::unordered_map<std::string, std::list<Cover>::iterator> index_;
    /// Being loaded, or known to have no cover.
    std::set<std::string> asked_;
    BackgroundQueue worker_;
};

} // namespace lq
