/// Finds the files that an HTML or DTBook file shows (its pictures, its drawings' pictures and embedded documents), so
/// that the book can be copied with them. Plain functions with no state; any thread may call them.
#pragma once

#include "core/formats.h"

#include <QStringList>

namespace bs {

/// A book of one file of markup, whose pictures lie beside it or below it.
bool showsFilesOfItsFolder(const Content::Format& format);

/// The files inside the HTML file's folder, or below it, that the file shows, each once and as a path relative to
/// that folder. An address that has a scheme, starts at the root or climbs out of the folder names none of them, and
/// nor does a link that leads out of it.
QStringList picturesOfHtmlFile(const QString& html);

/// The folder that an import made for a markup file and what it shows: the file's folder when that lies directly in
/// the library folder and holds nothing but the file, what the file shows and the folders on their way. Empty for a
/// file that stands in the library folder itself, deeper down, or beside anything else, as one added alone does.
QString folderOfItsOwn(const QString& markupFile, const QString& library);

/// That folder, and what the file shows, as paths relative to it, where the folder is the file's own.
struct OwnFolder {
    QString folder;
    QStringList shown;
};
OwnFolder ownFolderOf(const QString& markupFile, const QString& library);

} // namespace bs
