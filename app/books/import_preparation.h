/// The slow first steps of an import. Any thread may call these; none changes the reader's file.
#pragma once

#include "platform/book_file.h"

#include <filesystem>
#include <stop_token>
#include <string>

namespace lq {

/// As 32 hexadecimal digits, of the file as it was opened; empty for what is no regular file, and for a file that
/// could not be read or that ended before its size.
std::string md5(const BookFile& file, std::stop_token stop = {});
std::string md5(const std::filesystem::path& file, std::stop_token stop = {});

/// A text book is read whole as it opens, so one past what may be read whole is refused before it is added, as it is
/// when it opens: a book of the type that the library would give the file, which the reader loads as a plain text.
bool isTextTooLargeToRead(const std::filesystem::path& file, const BookFile& opened);

struct PreparedImport {
    /// Where the bookshelf engine is to look for the book.
    std::filesystem::path path;
    /// The localisation key of what went wrong, if anything did.
    std::string failureKey;
    /// What the file proved to be, where that was no regular file.
    BookFile::Kind refused = BookFile::Kind::Regular;
};

/// Unpacks a zip archive that holds a DAISY book or a package file into `scratch`. Anything else is used where it lies.
PreparedImport prepareImport(const std::filesystem::path& file, const std::filesystem::path& scratch,
                             std::stop_token stop = {});

} // namespace lq
