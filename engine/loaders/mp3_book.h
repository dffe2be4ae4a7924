/// Audio books that are nothing but MP3 files. Each file becomes a section with a numbered heading, and is cut into
/// short clips to step through. Both loaders give null when not one file can be played.
#pragma once

#include "document/document.h"

namespace ust {

/// The files that a playlist names, in its order. They lie in the playlist's folder or below it.
DocumentPtr loadM3uDocument(const std::string& path);

/// The MP3 files of an archive, in the byte-wise order of their names.
DocumentPtr loadMp3ZipDocument(const std::string& path);

} // namespace ust
