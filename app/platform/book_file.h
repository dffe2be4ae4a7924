/// What the reader is told of a file that the one opener of the reader's files (`lq::BookFile`) would not read.
#pragma once

#include <lq/book_file.h>

#include <string>

namespace lq {

/// The localisation key of what the reader is told of a file that is no regular file: what it is and what to do. Its
/// one argument is the file's name. Empty for a regular file and one that the system would not open.
std::string notAFileKey(BookFile::Kind kind);

} // namespace lq
