/// The disk work of an import, for a pool thread: moves a book into the library folder and reads what its files say.
#pragma once

#include "core/content.h"

#include <QSet>

#include <optional>

namespace bs {

struct ImportParam {
    Content::Book book;
    /// The file to move; for a book that is a folder, a file in that folder.
    QString sourcePath;
    QString mimeType;
    /// A file of the reader's own, which takes the id of its edition (`editionId`) in place of the book's.
    bool isOwnFile = false;
    /// A single file that stands in its folder with the files it shows, and moves with that folder.
    bool isWithItsFolder = false;
};

struct MovedBook {
    /// The caller's book with the pairs that its files add.
    Content::Book book;
    Content::Location location;
    /// The file or folder that the import put into the library.
    QString root;
};

/// Names the book after its author and title, with a name that neither an entry of the library folder nor any of the
/// paths `claimed` has. Nothing, with the source still in place, when the type is unknown, a folder has no start file,
/// or the move fails.
std::optional<MovedBook> preImport(const ImportParam& param, const QString& libraryFolder,
                                   const QSet<QString>& claimed = {});

/// Repeats a Dublin Core pair, and a DAISY pair, under the "X-" name that the host looks for.
void addDcMetaAlias(Content::Book& book, const Content::MetaNvp& pair);
void addDaisyMetaAlias(Content::Book& book, const Content::MetaNvp& pair);

} // namespace bs
