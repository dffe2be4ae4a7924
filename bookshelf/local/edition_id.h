/// The id of a book of the reader's own that another book on the shelf shares its title, author, edition and language
/// with, such as the same title in another format. Safe on any thread.
#pragma once

#include "core/content.h"

#include <functional>

namespace bs {

/// The book's own id while no other book holds it. Otherwise the digest of the same four fields followed by the form of
/// the book (its MIME type), and then by a count while that is taken too. Each book then keeps its own place, its
/// bookmarks and its cover, the book that held the id first keeps it, and the same file imported again comes back under
/// the id that it had, and so finds its place.
QString editionId(const Content::Book& book, const QString& form, const std::function<bool(const QString&)>& isTaken);

} // namespace bs
