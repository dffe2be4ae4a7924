/// Whether a file that arrived is the book its type says, as far as the reading engine would first look into it. Any
/// thread may call this; it reads the file, so the bookshelf thread leaves it to the pool.
#pragma once

#include <QString>

namespace bs {

/// Empty when the file may be opened: a zip archive that opens, holds the first file that its format is read through
/// and whose every entry matches its checksum within what a book may unpack to, a PDF file that has its header, or a
/// file of a type that has no such mark. Else what the reader is told. A book that is a folder is not looked at.
QString damageOf(const QString& path, const QString& mimeType);

} // namespace bs
