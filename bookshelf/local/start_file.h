/// Finds the file through which a book that is a folder is opened. Any thread may call these.
#pragma once

#include "core/formats.h"

namespace bs {

/// Whether the whole folder around `path` is the book: so for a format with a start file, and for any NCC file.
bool isFolderBook(const Content::Format& format, const QString& path);

/// The absolute path of the start file below `folder`: the NCC, package or VAD file nearest the top, else a playlist,
/// else the last document. Empty when there is none.
QString findBookFile(const QString& folder);

} // namespace bs
