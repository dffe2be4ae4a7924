/// The one way in which a reader's file is opened, by the application and by the engines alike: a book handed over,
/// chosen, dropped, imported or opened from the shelf, each of its parts, its cover and its sound. Whoever opens a file
/// this way reads what it opened, and never opens the name again, so that what was looked at is what is read. Any
/// thread may call these.
#pragma once

#include "lq/largest_whole_read.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lq {

/// The bytes of a file, or of a part of one, read whole, or why there are none.
struct WholeRead {
    enum class Fault {
        None,
        /// There was nothing open to read: for a file, `BookFile::kind` and `BookFile::error` tell why.
        NotOpen,
        /// It is larger than anything may read whole (`largestWholeRead`), and none of it was read.
        TooLarge,
        /// It ended before its size, or could not be read.
        EndedShort,
    };

    /// Nothing unless the whole was read.
    std::optional<std::string> bytes;
    Fault fault = Fault::None;
};

/// A file opened for reading without waiting on anything. What is not a regular file (a pipe, a device, a socket, a
/// folder, or a link to one) is refused as it is opened and never read, so that nothing that waits for a writer, or
/// that never ends, can hold whoever opened it; what it is stays known, as a folder may hold a book's files. A regular
/// file of any name, in any bytes, opens.
class BookFile {
public:
    enum class Kind { Regular, Unopened, Folder, Pipe, Device, Socket, Other };

    static BookFile open(const std::filesystem::path& file);

    BookFile(BookFile&& other) noexcept;
    BookFile& operator=(BookFile&& other) noexcept;
    BookFile(const BookFile&) = delete;
    BookFile& operator=(const BookFile&) = delete;
    ~BookFile();

    /// A regular file, open for reading, that blocks as files do.
    bool isOpen() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    /// Hands the descriptor to whoever will close it; the file is then no longer open here.
    int release();
    Kind kind() const { return kind_; }
    /// Why the system would not open it (an `errno`), for `Kind::Unopened`.
    int error() const { return error_; }
    /// As it was opened. A reader reads this much and no further, so that a file that grows as it is read ends.
    std::uintmax_t size() const { return size_; }

    /// Hands the file's bytes to `take` a block at a time, from its start to its size when it was opened, whatever has
    /// been read of it before. False when `take` does, and when the file ended before that size (it shrank as it was
    /// read) or could not be read.
    bool readThrough(const std::function<bool(std::string_view block)>& take) const;
    /// Larger than anything may read whole (`largestWholeRead`).
    bool tooLargeToReadWhole() const { return size_ > largestWholeRead; }
    /// The whole of it, by `readThrough`, or why it was not read.
    WholeRead readWhole() const;

private:
    BookFile() = default;

    int descriptor_ = -1;
    Kind kind_ = Kind::Unopened;
    int error_ = 0;
    std::uintmax_t size_ = 0;
};

/// What a file is that is no regular file, as words that follow "it is": "a pipe", "a device", "a folder", "a socket",
/// "no regular file". Empty for a regular file and one that the system would not open.
std::string_view whatItIs(BookFile::Kind kind);

} // namespace lq
