/// Describes DAISY books and discs without opening them in the reading engine. A malformed file is read up to its first
/// error; only one that cannot be opened gives nothing. Any thread may call these.
#pragma once

#include "core/content.h"

#include <QFileInfo>

#include <optional>

namespace bs::Content {

/// A DAISY 3 book, by its package file.
std::optional<Book> parseOpf(const QString& path);
/// A DAISY 2.02 book, by its navigation control centre.
std::optional<Book> parseNcc(const QString& path);

/// A DAISY 3 text in a file of its own, described by its `head`. Nothing when the file is not such a text.
std::optional<Book> parseDtbook(const QFileInfo& file);

/// The books of a DAISY 2.02 disc, and those of a DAISY 3 disc. Links that leave the disc's folder are ignored.
QList<Book> parseDiscInfo(const QFileInfo& index);
QList<Book> parseDistInfo(const QFileInfo& index);

/// The document of a DAISY 3 package as its manifest names it: the one DTBook, or else the first XML file. Empty when
/// there is none, when there are several DTBooks, and when it is not a file of the book.
QString findDtbookHref(const QString& packagePath);

/// The audio files of the DAISY 2.02 book in `folder`, once each and in reading order. One that is missing or lies
/// outside the folder is an empty text.
QStringList listDaisy202Audio(const QString& folder);

} // namespace bs::Content
