/// Gets a source into the reading engine. This takes time, so it runs on the opening thread.
#pragma once

#include "reader/reading_source.h"

namespace lq {

struct LoadResult {
    bool loaded = false;
    /// Loaded without all of it, since a part of it was damaged or missing.
    bool incomplete = false;
    /// The engine's code for this attempt; 0 when it gave none or was never asked.
    int errorCode = 0;
    /// All that the engine logged about a failure.
    std::string errorText;
    int milliseconds = 0;
};

LoadResult loadSource(const ReadingSource& source);
/// Takes the engine's code and log of the latest failure into the result, which is then one of a book that did not
/// open.
void takeEngineFailure(LoadResult& result);

/// The nearest folder above the file that holds an EPUB's container file, or else the sixth.
std::filesystem::path epubRootFolder(const std::filesystem::path& file);

} // namespace lq
