#include "books/import_preparation.h"

#include "books/zip_helper.h"
#include "reader/mime_types.h"
#include "shell/text_format.h"

#include <algorithm>
#include <bookshelf/library.h>
#include <glibmm/checksum.h>

namespace lq {
namespace {

bool beginsBook(const std::string& entryName) {
    const std::string name = lowercased(entryName);
    return name.ends_with("ncc.html") || name.ends_with("ncc.htm") || name.ends_with(".opf");
}

} // namespace

std::string md5(const BookFile& file, std::stop_token stop) {
    Glib::Checksum checksum(Glib::Checksum::CHECKSUM_MD5);
    const bool read = file.readThrough([&](std::string_view block) {
        checksum.update(reinterpret_cast<const guchar*>(block.data()), static_cast<gssize>(block.size()));
        return !stop.stop_requested();
    });
    return read ? checksum.get_string() : "";
}

std::string md5(const std::filesystem::path& file, std::stop_token stop) {
    return md5(BookFile::open(file), stop);
}

bool isTextTooLargeToRead(const std::filesystem::path& file, const BookFile& opened) {
    return opened.tooLargeToReadWhole() && loaderFor(bs_typeOfFileNamed(file.c_str())) == BookLoader::Text;
}

PreparedImport prepareImport(const std::filesystem::path& file, const std::filesystem::path& scratch,
                             std::stop_token stop) {
    if (lowercased(file.extension()) != ".zip")
        return {file};
    // An archive that is gone, or that the system will not give, holds no book as far as anyone can tell: the reader
    // is told what the system said of it, rather than that it holds none.
    if (const BookFile archive = BookFile::open(file); !archive.isOpen()) {
        if (archive.kind() != BookFile::Kind::Unopened)
            return {.refused = archive.kind()};
        return {.failureKey = "import-error-message-not_read"};
    }
    if (std::ranges::none_of(LQZipHelper::entryNames(file), beginsBook))
        return {.failureKey = "import-error-message-no_book_in_zip"};
    switch (LQZipHelper::unzip(file, scratch, stop)) {
    case LQZipHelper::UnzipResult::Unpacked:
        return {scratch};
    case LQZipHelper::UnzipResult::TooLarge:
        return {.failureKey = "import-error-message-too_large"};
    case LQZipHelper::UnzipResult::NoRoom:
        return {.failureKey = "import-error-message-no_room"};
    case LQZipHelper::UnzipResult::TooManyEntries:
        return {.failureKey = "import-error-message-too_many_files"};
    case LQZipHelper::UnzipResult::Failed:
    case LQZipHelper::UnzipResult::Stopped:
        break;
    }
    return {.failureKey = "import-error-message-unpack_failed"};
}

} // namespace lq
