/// Tells the reader of a saved file that could not be read as it stood: damaged and set aside, recovered from its
/// earlier copy, or left where it is because the system would not read it. What is found together, as at the start,
/// is told in one alert once the main loop runs. Main thread.
#pragma once

#include <filesystem>
#include <string>

namespace lq::fileTroubles {

/// A text of its own, already localised.
void tell(const std::string& text);

/// A file of the reader's settings that was damaged, and kept at `aside`, so that the store started from defaults.
/// `contentsKey` names what it held.
void tellSetAside(const std::string& contentsKey, const std::filesystem::path& aside);

/// A file that the system would not give, for the reason `error` (an `errno`), which is left as it is. `contents` names
/// what it holds, as the reader calls it.
void tellUnreadable(const std::string& contents, const std::filesystem::path& file, int error);

/// Why a file cannot be saved in `folder`, as the system says, as a sentence: the disk is full, or the folder may not
/// be written (read-only, or not the reader's), a file in it that could not be read and so is not written over; a guess
/// that the disk is full where it says nothing.
std::string whyNotSaved(const std::filesystem::path& folder);

/// Why a store could not open its file, from the system's reason `error` (an `errno`) at `path`: the file itself, or
/// the folder that would hold it. The disk's state where the system gave no reason.
std::string whyNotOpened(const std::filesystem::path& path, int error, bool isFolder);

/// Why a file could not be copied from `source` into `folder`: the source that cannot be read, as on a disk that was
/// taken away, or else why the folder takes no file.
std::string whyNotCopied(const std::filesystem::path& source, const std::filesystem::path& folder);

} // namespace lq::fileTroubles
