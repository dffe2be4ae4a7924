/// The client's only way to the disk.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace datasync {

std::optional<std::string> readFile(const std::filesystem::path& file);

/// What became of a saved file that could not be read as it stood. The values reach the host as they are.
enum class FileTrouble {
    /// Damaged, and set aside; what it held came from the good copy before it.
    Recovered = 1,
    /// Damaged, and set aside, with no good copy before it.
    Lost = 2,
    /// The system would not give its bytes (`error` says why). It stays where it is, and is not written over.
    Unreadable = 3,
};

/// Told of each trouble as it is found, on the thread that read the file; `error` is the system's `errno`, or 0.
using FileTroubleReporter = std::function<void(const std::filesystem::path& file, FileTrouble, int error)>;
void setFileTroubleReporter(FileTroubleReporter reporter);

/// Reads a file that `replaceFile` keeps, and hands its bytes to `use`, which throws `std::runtime_error` at damage
/// and must then have changed nothing. A damaged file is set aside, and its previous good copy is read in its place;
/// so is the copy of a missing file that was set aside, as a kill before the next save leaves it. Each trouble is
/// reported. False when nothing could be used but a missing file, which is an empty start.
bool readKeptFile(const std::filesystem::path& file, const std::function<void(std::string_view bytes)>& use);

enum class Durability {
    /// The reader's own work: on the disk before the old file goes.
    Precious,
    /// Can be written again from the stores.
    Derived,
};

/// Writes beside the file and renames, so that a crash leaves the old file or the new one. Only the owner can read it.
/// A precious file keeps the one it replaces as its previous good copy, `<file>.previous`. A file that could not be
/// read when it was last read (`FileTrouble::Unreadable`) is not replaced.
bool replaceFile(const std::filesystem::path& file, std::string_view bytes, Durability = Durability::Precious);

/// Renames a file that cannot be used, so that the next save does not destroy what may still be rescued from it.
void setAside(const std::filesystem::path& file);

/// Whether the file, or the previous good copy that `readKeptFile` would read in its place, is there.
bool hasKeptFile(const std::filesystem::path& file);

/// The path of a file inside `folder`, whatever `id` holds: every id names a file of its own. "/", NUL and "%" are
/// escaped, so an id without "%" keeps the name that it had before "%" was escaped, and a long one is cut and hashed.
std::filesystem::path fileForId(const std::filesystem::path& folder, std::string_view prefix, std::string_view id,
                                std::string_view extension);

/// Where the file of an id with "%" in it was kept as it stood when "%" stood for itself in its name, and so "a/b"
/// and "a%2Fb" shared one: read it when the id's own file was never written. Another id may read it too, so it stays.
/// Nothing for an id whose name has not changed.
std::optional<std::filesystem::path> earlierFileForId(const std::filesystem::path& folder, std::string_view prefix,
                                                      std::string_view id, std::string_view extension);

/// Once for a folder of files named by `fileForId` with `prefix`, before the first is read: keeps each file whose name
/// the earlier rule may have given an id with "%" as it is in the folder's "earlier" folder, where `earlierFileForId`
/// finds it. Those whose name is now another id's (an id with "%25" had them) are moved there; the rest, which may go
/// on as the files of ids without "%", are copied. A mark in the folder says that it was done.
void keepEarlierNames(const std::filesystem::path& folder, std::string_view prefix);

} // namespace datasync
