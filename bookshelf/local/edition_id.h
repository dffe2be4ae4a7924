/// The id of a book of the reader's own, and so of its place, bookmarks and synced records. Safe on any thread.
#pragma once

#include "core/content.h"

namespace bs {

/// The provider that the books which the reader adds from files are kept under.
inline constexpr char ownFilesProviderId[] = "00000000-0000-0000-0000-000000000001";

/// The digest of the book's title, author, edition and language followed by a line with its form (its MIME type). It
/// depends on the file alone, so that two machines give each edition of a title the same id in whatever order they
/// add them, the same file added again comes back under it, and another edition never takes it.
QString editionDigest(const Content::Book& book, const QString& form);

/// The plain id of the book's title, author, edition and language, which libraries written before gave to the first
/// edition of a title that came.
QString plainId(const Content::Book& book);

/// The edition's digest, unless the shelf already keeps a book of the reader's own of this title, author, edition,
/// language and form under the plain id of those four fields (also one whose file has gone, or one that the reader
/// removed), as libraries written before did with the first edition of a title that came: a copy of that edition keeps
/// it, and with it that edition's place and bookmarks.
QString editionId(const Content::Book& book, const QString& form, bool editionHasPlainId);

} // namespace bs
