#include "foundation/filestream.h"

#include "foundation/log.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace ust {

bool filestream::open() {
    if (file_)
        return false;
    // Opening a pipe would wait for ever, and a folder opens but cannot be read.
    struct stat status {};
    errno = EINVAL;
    if (::stat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        file_.reset(std::fopen(path_.c_str(), "rbe"));
    if (!file_) {
        const int error = errno;
        ustLog(LogLevel::Error, "open", "Failed to open file: %s with error: %d, %s", path_.c_str(), error,
               std::generic_category().message(error).c_str());
        return false;
    }
    fileSize_ = status.st_size;
    return true;
}

bool filestream::seek(std::int64_t offset, Whence whence) {
    const int origin = whence == Whence::Start ? SEEK_SET : whence == Whence::End ? SEEK_END : SEEK_CUR;
    return file_ && fseeko(file_.get(), offset, origin) == 0;
}

std::int64_t filestream::read(void* buffer, std::int64_t length) {
    if (!file_ || length <= 0)
        return 0;
    const std::int64_t count = std::fread(buffer, 1, length, file_.get());
    if (failed())
        ustLog(LogLevel::Error, "read", "Failed to read len %jd at %jd, new tell: %jd", std::intmax_t{length},
               std::intmax_t{tell() - count}, std::intmax_t{tell()});
    return count;
}

} // namespace ust
