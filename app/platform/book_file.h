/// The one way in which a reader's file is opened: a book handed over, chosen, dropped or opened from the shelf, and
/// every look at it afterwards. Any thread may call these.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace lq {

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
    Kind kind() const { return kind_; }
    /// Why the system would not open it (an `errno`), for `Kind::Unopened`.
    int error() const { return error_; }
    /// As it was opened. A reader reads this much and no further, so that a file that grows as it is read ends.
    std::uintmax_t size() const { return size_; }

private:
    BookFile() = default;

    int descriptor_ = -1;
    Kind kind_ = Kind::Unopened;
    int error_ = 0;
    std::uintmax_t size_ = 0;
};

/// The localisation key of what the reader is told of a file that is no regular file: what it is and what to do. Its
/// one argument is the file's name. Empty for a regular file and one that the system would not open.
std::string notAFileKey(BookFile::Kind kind);

} // namespace lq
