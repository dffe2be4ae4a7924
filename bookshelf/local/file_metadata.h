/// Describes the books that are single files. Any thread may call these.
#pragma once

#include "core/content.h"

#include <QFileInfo>

#include <optional>

namespace bs::Content {

/// Gives a book that was read from a file its one location, the local provider's id and its own id.
Book asLocalBook(Book book, const Location& location);

/// Nothing when the reading engine cannot read the file.
std::optional<Book> parseEpub(const QFileInfo& file, bool isEbrl);
std::optional<Book> parseDocx(const QFileInfo& file);

/// Titled by its first sentence and its name.
Book parseTextFile(const QFileInfo& file, const QString& mimeType);

/// Titled by its name.
Book parseSingleFile(const QFileInfo& file, const QString& mimeType);

/// A link file, which describes a book in JSON. Nothing when it is not JSON.
std::optional<Book> parseRecentFormat(const QFileInfo& file);

} // namespace bs::Content
