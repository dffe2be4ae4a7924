/// The id of a book of the reader's own, and so of its place, bookmarks and synced records. Safe on any thread.
#pragma once

#include "core/content.h"

#include <functional>

namespace bs {

/// The provider that the books which the reader adds from files are kept under.
inline constexpr char ownFilesProviderId[] = "00000000-0000-0000-0000-000000000001";

/// The MD5 digest of the book's title, author, edition and language and its form (its MIME type), each written as a
/// netstring: its length in bytes of UTF-8 in decimal, a colon, those bytes and a comma. It depends on the file alone,
/// so that two machines give each edition of a title the same id in whatever order they add them, the same file added
/// again comes back under it, and no other edition has it, however their fields divide the same letters.
QString editionDigest(const Content::Book& book, const QString& form);

/// The ids that libraries written before gave an edition of the reader's own, in the order in which they are looked
/// for: the plain id of the four fields, which went to the first edition of a title that came, and the digest of the
/// four fields joined with nothing between them and a line feed and the form, which went to the others.
QStringList earlierIdsOf(const Content::Book& book, const QString& form);

/// The first of the earlier ids under which the shelf already keeps this edition (`keepsEdition`: also one whose file
/// has gone, or one that the reader removed), so that a copy of it keeps that edition's place and bookmarks; otherwise
/// the edition's digest.
QString editionId(const Content::Book& book, const QString& form,
                  const std::function<bool(const QString& id)>& keepsEdition);

} // namespace bs
