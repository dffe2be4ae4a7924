#include "lq/book_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lq {
namespace {

BookFile::Kind kindOf(mode_t mode) {
    using enum BookFile::Kind;
    if (S_ISREG(mode))
        return Regular;
    if (S_ISDIR(mode))
        return Folder;
    if (S_ISFIFO(mode))
        return Pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Device;
    if (S_ISSOCK(mode))
        return Socket;
    return Other;
}

} // namespace

BookFile BookFile::open(const std::filesystem::path& file) {
    BookFile opened;
    // Without waiting: a pipe opens at once whether or not anything writes to it, and no terminal becomes this
    // program's. What was opened is then looked at, not what the name named a moment before.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        opened.error_ = errno;
        // A socket is not opened as a file is: the system answers that nothing is there to be read.
        if (struct stat named{}; opened.error_ == ENXIO && ::stat(file.c_str(), &named) == 0)
            opened.kind_ = kindOf(named.st_mode);
        return opened;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        opened.error_ = errno;
        ::close(descriptor);
        return opened;
    }
    opened.kind_ = kindOf(status.st_mode);
    if (opened.kind_ != Kind::Regular) {
        ::close(descriptor);
        return opened;
    }
    // A regular file is read as files are, each read waiting for the disk.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    opened.descriptor_ = descriptor;
    opened.size_ = static_cast<std::uintmax_t>(status.st_size);
    return opened;
}

BookFile::BookFile(BookFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), kind_(other.kind_), error_(other.error_), size_(other.size_) {}

BookFile& BookFile::operator=(BookFile&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        kind_ = other.kind_;
        error_ = other.error_;
        size_ = other.size_;
    }
    return *this;
}

BookFile::~BookFile() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

int BookFile::release() {
    return std::exchange(descriptor_, -1);
}

bool BookFile::readThrough(const std::function<bool(std::string_view block)>& take) const {
    if (!isOpen())
        return false;
    constexpr std::uintmax_t blockSize = 1 << 18;
    std::vector<char> block(std::min(size_, blockSize));
    for (std::uintmax_t done = 0; done < size_;) {
        const ssize_t read = ::pread(descriptor_, block.data(), std::min<std::uintmax_t>(size_ - done, block.size()),
                                     static_cast<off_t>(done));
        if (read < 0 && errno == EINTR)
            continue;
        // Ended before its size: it shrank as it was read.
        if (read <= 0 || !take(std::string_view(block.data(), static_cast<std::size_t>(read))))
            return false;
        done += static_cast<std::uintmax_t>(read);
    }
    return true;
}

WholeRead BookFile::readWhole() const {
    using enum WholeRead::Fault;
    if (!isOpen())
        return {.fault = NotOpen};
    if (tooLargeToReadWhole())
        return {.fault = TooLarge};
    std::string bytes;
    bytes.reserve(size_);
    if (!readThrough([&](std::string_view block) {
            bytes += block;
            return true;
        }))
        return {.fault = EndedShort};
    return {.bytes = std::move(bytes)};
}

std::string_view whatItIs(BookFile::Kind kind) {
    switch (kind) {
    case BookFile::Kind::Folder:
        return "a folder";
    case BookFile::Kind::Pipe:
        return "a pipe";
    case BookFile::Kind::Device:
        return "a device";
    case BookFile::Kind::Socket:
        return "a socket";
    case BookFile::Kind::Other:
        return "no regular file";
    case BookFile::Kind::Regular:
    case BookFile::Kind::Unopened:
        break;
    }
    return {};
}

} // namespace lq
