/// The one way by which the program keeps a file of the reader's on the disk and reads it back, whichever part of it
/// owns the file: a save never leaves half a file, the file it replaces can stay beside it as its previous good copy,
/// a damaged file is set aside under a name of its own and its previous copy read instead, and a file that the system
/// will not give is neither moved nor written over. Each part that links this unit has its own record of the files
/// that could not be read, and its own reporter. Any thread may call these.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace lq::saved {

/// The bytes of a file, or the system's reason (an `errno`) when there are none.
struct Bytes {
    std::optional<std::string> bytes;
    int error = 0;
};

/// Reads the whole file, whatever it is; nothing is recorded.
Bytes readWhole(const std::filesystem::path& file);

/// What became of a saved file that could not be read as it stood.
enum class Trouble {
    /// Damaged, and set aside; what it held came from the good copy before it.
    Recovered = 1,
    /// Damaged, and set aside, with no good copy before it.
    Lost = 2,
    /// The system would not give its bytes. It stays where it is, and is not written over.
    Unreadable = 3,
    /// It can be read, but the system will not let it or its folder be written: what changes is not kept.
    Unwritable = 4,
};

/// Told on the thread that read the file. For a damaged file, `file` is where it was set aside (the file itself when
/// it could not be moved); for one that could not be read, the file, with the system's reason in `error`.
using Reporter = std::function<void(const std::filesystem::path& file, Trouble trouble, int error)>;
void setReporter(Reporter reporter);
/// Tells the reporter of a trouble found by a reader of its own, as of a database that the system opens.
void tell(const std::filesystem::path& file, Trouble trouble, int error);

/// Given the bytes of a file, or of its previous good copy; false when they are damaged. It may keep what it took from
/// them before the damage: the previous copy is handed to it next.
using Reader = std::function<bool(std::string_view bytes)>;

enum class Outcome {
    Read,
    /// There was none, which is an empty start.
    Missing,
    Recovered,
    Lost,
    Unreadable,
};

/// Reads a file that `replace` keeps, by the rule above. A missing file is an empty start, unless a damaged one was
/// set aside in its place by a run that ended before it saved again: then its previous copy is read. A file that the
/// system will not give is reported once until a later read gives it, and its previous copy serves meanwhile.
Outcome read(const std::filesystem::path& file, const Reader& reader);

/// Whether the last read of `file` found it there but could not read it; `error` then holds the system's reason.
bool isUnreadable(const std::filesystem::path& file, int* error = nullptr);

struct Saving {
    /// The file replaced stays beside the new one as `previousOf(file)`, for a file that nothing could make again.
    bool keepPrevious = false;
    /// On the disk before the old file goes, rather than whenever the system writes it.
    bool durable = true;
    /// Only the owner may read it. Otherwise a file keeps the permissions it had, and a new one takes the usual.
    bool ownerOnly = false;
};

/// Writes beside the file and renames, so that the file is either the old one or the new one. A file that could not
/// be read (`isUnreadable`) is not replaced, and `errno` then holds why it could not be read.
bool replace(const std::filesystem::path& file, std::string_view bytes, const Saving& saving = {});

std::filesystem::path previousOf(const std::filesystem::path& file);

/// Renames a damaged file to `<file>.damaged`, or to the first of `<file>.damaged-2`, `-3`, ... that is free, so that
/// no file set aside before is lost, and moves the files named by `companions` (suffixes such as a database's log)
/// along with it. Where it went, or nothing when it could not be moved.
std::optional<std::filesystem::path> setAside(const std::filesystem::path& file,
                                              std::initializer_list<std::string_view> companions = {});

} // namespace lq::saved
