/// Copies a local book to an external drive. The copies are for a pool thread.
#pragma once

#include "core/formats.h"

namespace bs::SendTo {

struct Drive {
    /// The name followed by the size in decimal.
    QString identifier() const { return name + QString::number(size); }

    QString name;
    QString folder;
    quint64 size = 0;
    quint64 freeSpace = 0;
    bool isOptical = false;
};

/// The drives that books may be copied to. This platform reports none; whoever knows of some adds them, on the
/// bookshelf thread.
QList<Drive>& drives();

enum CopyBookResult { Ok, Failed, TargetExists };

/// Copies the file, or the folder around a start file, overwriting nothing. A format of the type
/// "application/x-fernhold" asks for the conversion below.
CopyBookResult copyBook(const QString& bookPath, const QString& targetDir, const Content::Format& format);

/// Writes the audio of a DAISY 2.02 book in reading order as 001.mp3, 002.mp3 and so on. True when there is some and
/// all of it was written.
bool convertDaisy202ToFernhold(const QString& sourceDir, const QString& targetDir);

} // namespace bs::SendTo
