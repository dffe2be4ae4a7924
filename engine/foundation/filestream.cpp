#include "foundation/filestream.h"

#include "foundation/log.h"

#include <algorithm>
#include <cerrno>
#include <lq/book_file.h>
#include <string>
#include <system_error>

namespace ust {

void logUnopened(const std::string& path, const lq::BookFile& file) {
    if (const std::string_view what = whatItIs(file.kind()); !what.empty()) {
        ustLog(LogLevel::Error, "open", "Failed to open file: %s, which is not a file that can be read: it is %s",
               path.c_str(), std::string(what).c_str());
        errno = EINVAL;
    } else {
        ustLog(LogLevel::Error, "open", "Failed to open file: %s with error: %d, %s", path.c_str(), file.error(),
               std::generic_category().message(file.error()).c_str());
        errno = file.error();
    }
}

bool filestream::open() {
    if (file_)
        return false;
    // The one opener of the reader's files, which the application's look at a book also is: a pipe swapped in for a
    // book after that look, or a device, is refused at once rather than waited on or read without end.
    lq::BookFile opened = lq::BookFile::open(path_);
    if (opened.isOpen()) {
        file_.reset(fdopen(opened.descriptor(), "rb"));
        if (file_)
            opened.release();
    }
    if (!file_) {
        if (opened.isOpen())
            ustLog(LogLevel::Error, "open", "Failed to open file: %s with error: %d, %s", path_.c_str(), errno,
                   std::generic_category().message(errno).c_str());
        else
            logUnopened(path_, opened);
        return false;
    }
    fileSize_ = static_cast<std::int64_t>(opened.size());
    position_ = 0;
    return true;
}

bool filestream::seek(std::int64_t offset, Whence whence) {
    if (!file_)
        return false;
    // Its end is where it ended when it was opened.
    const std::int64_t target = offset + (whence == Whence::End       ? fileSize_
                                          : whence == Whence::Current ? position_
                                                                      : 0);
    if (target < 0 || fseeko(file_.get(), target, SEEK_SET) != 0)
        return false;
    position_ = target;
    return true;
}

std::int64_t filestream::read(void* buffer, std::int64_t length) {
    // No further than the size it had when it was opened, so that a file that grows as it is read ends.
    length = std::min(length, fileSize_ - position_);
    if (!file_ || length <= 0)
        return 0;
    const std::int64_t count = std::fread(buffer, 1, length, file_.get());
    position_ += count;
    if (failed())
        ustLog(LogLevel::Error, "read", "Failed to read len %jd at %jd, new tell: %jd", std::intmax_t{length},
               std::intmax_t{position_ - count}, std::intmax_t{position_});
    return count;
}

} // namespace ust
