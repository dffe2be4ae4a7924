/// Makes file and folder names, also from texts that a book or a server supplied. Any thread may call these.
#pragma once

#include <QSet>
#include <QStringList>

namespace qts {

/// An empty path becomes "/".
QString addTrailingSlash(const QString& path);
bool hasTrailingSlash(const QString& path);
QString removeTrailingSlash(const QString& path);

/// Keeps ASCII letters, digits and "-._", turns blanks and outer dots into "_" and cuts to 80 characters. The result
/// may be empty.
QString toSafeFileName(const QString& text);

/// An id as a file name that no other id has: each byte of its UTF-8 but ASCII letters, digits and "-._" is written as
/// "%" and two hexadecimal digits, and a name longer than 200 bytes is cut and followed by a digest of the id. An id
/// that `toSafeFileName` keeps whole has that name.
QString fileNameForId(const QString& id);

/// False for a path with characters or device names that some file systems refuse.
bool isValidPath(const QString& path);

/// `base` followed by each name, made safe; ends in a separator.
QString makePath(const QString& base, const QStringList& names);

/// The path of `relativeName`, which may have folders, below `folder`. Empty when it is absolute or leads outside.
QString confinedPath(const QString& folder, const QString& relativeName);

/// A name that no file in the folder has, nor any of the paths `claimed`: the plain one, or one with a counter of four
/// digits before the extension (given with its dot). Empty when all are taken.
QString getUniqueFileName(const QString& folder, const QString& baseName, const QString& extension,
                          bool nameOnly = false, const QSet<QString>& claimed = {});
/// The same for a folder; the result ends in no separator.
QString getUniqueDirName(const QString& path, const QSet<QString>& claimed = {});

/// Creates an empty file for a download and gives its path, so that no other download can take it. The name is made
/// safe and cut before the extension (given without its dot); `itemId` is added when nothing is left of the name or it
/// is taken. Empty when no file can be created.
QString reserveFile(const QString& folder, const QString& name, const QString& extension, const QString& itemId);
/// The same for a folder; the result ends in a separator.
QString reserveFolder(const QString& parent, const QString& name, const QString& itemId);

// Both end in a separator.
QString homeFolder();
QString dataFolder();

} // namespace qts
