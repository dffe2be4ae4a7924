#include "books/import_preparation.h"

#include "books/zip_helper.h"
#include "shell/text_format.h"

#include <algorithm>
#include <cerrno>
#include <glibmm/checksum.h>
#include <unistd.h>
#include <vector>

namespace lq {
namespace {

bool beginsBook(const std::string& entryName) {
    const std::string name = lowercased(entryName);
    return name.ends_with("ncc.html") || name.ends_with("ncc.htm") || name.ends_with(".opf");
}

} // namespace

std::string md5(const BookFile& file, std::stop_token stop) {
    if (!file.isOpen())
        return {};
    Glib::Checksum checksum(Glib::Checksum::CHECKSUM_MD5);
    std::vector<char> block(1 << 18);
    // As far as its size when it was opened, so that a file that grows as it is read ends.
    for (std::uintmax_t left = file.size(); left > 0;) {
        if (stop.stop_requested())
            return {};
        const ssize_t read = ::read(file.descriptor(), block.data(), std::min<std::uintmax_t>(left, block.size()));
        if (read < 0 && errno == EINTR)
            continue;
        // Ended before its size: it shrank as it was read.
        if (read <= 0)
            return {};
        checksum.update(reinterpret_cast<const guchar*>(block.data()), read);
        left -= static_cast<std::uintmax_t>(read);
    }
    return checksum.get_string();
}

std::string md5(const std::filesystem::path& file, std::stop_token stop) {
    return md5(BookFile::open(file), stop);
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
