/// How the engine turns the bytes of a path into text and back. A file name on Linux is bytes: most are UTF-8, but
/// older disks and archives hold Latin-1 and others. Qt decodes a name through the locale's codec and passes over every
/// file whose name does not come back to the same bytes, so the engine installs this codec, UTF-8 in which each byte
/// that is not part of a valid sequence stands as one of the code points U+DC80 to U+DCFF and is written back as that
/// byte. Every path that crosses between the host and the engine goes through `QFile::decodeName` and
/// `QFile::encodeName`.
#pragma once

#include <QString>

namespace qts {

/// Makes the codec Qt's codec for the locale. Call once, on the engine's thread, before any file is touched.
void useFileNameCodec();

/// The text as it may be shown or kept in a text file: each byte that a name held outside UTF-8 becomes U+FFFD.
QString shownFileText(const QString& text);

} // namespace qts
