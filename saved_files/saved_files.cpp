#include "lq/saved_files.h"

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace lq::saved {
namespace {

fs::path keyOf(const fs::path& file) {
    std::error_code error;
    const fs::path absolute = fs::absolute(file, error);
    return (error ? file : absolute).lexically_normal();
}

/// What this part of the program knows of its files beyond what the disk says.
struct Registry {
    std::mutex mutex;
    /// Files that the system would not give when they were last read, which a save would otherwise destroy, with why.
    std::map<fs::path, int> unreadable;
    /// One writer at a time for each file, as its temporary file is one.
    std::map<fs::path, std::shared_ptr<std::mutex>> writing;
    Reporter reporter;

    static Registry& instance() {
        static Registry registry;
        return registry;
    }

    std::shared_ptr<std::mutex> writerOf(const fs::path& key) {
        const std::scoped_lock lock(mutex);
        std::shared_ptr<std::mutex>& writer = writing[key];
        if (!writer)
            writer = std::make_shared<std::mutex>();
        return writer;
    }

    void report(const fs::path& file, Trouble trouble, int error) {
        Reporter told;
        {
            const std::scoped_lock lock(mutex);
            told = reporter;
        }
        if (told)
            told(file, trouble, error);
    }
};

bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = TEMP_FAILURE_RETRY(::write(descriptor, bytes.data(), bytes.size()));
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool tryToRead(const std::optional<std::string>& bytes, const Reader& reader) {
    return bytes && reader(*bytes);
}

/// Keeps the file that is about to be replaced as the previous good copy: a second name for it, taken in one step, so
/// that the copy is never half written.
void keepAsPrevious(const fs::path& file) {
    const std::string previous = previousOf(file).string();
    const std::string linking = previous + ".tmp";
    ::unlink(linking.c_str());
    if (::link(file.c_str(), linking.c_str()) == 0 && ::rename(linking.c_str(), previous.c_str()) != 0)
        ::unlink(linking.c_str());
}

bool anySetAside(const fs::path& file) {
    std::error_code error;
    return fs::exists(file.string() + ".damaged", error);
}

} // namespace

Bytes readWhole(const fs::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {std::nullopt, errno};
    std::string bytes;
    char block[1 << 16];
    while (true) {
        const ssize_t got = TEMP_FAILURE_RETRY(::read(descriptor, block, sizeof block));
        if (got < 0) {
            const int error = errno;
            ::close(descriptor);
            return {std::nullopt, error};
        }
        if (got == 0)
            break;
        bytes.append(block, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return {std::move(bytes), 0};
}

void setReporter(Reporter reporter) {
    Registry& registry = Registry::instance();
    const std::scoped_lock lock(registry.mutex);
    registry.reporter = std::move(reporter);
}

void tell(const fs::path& file, Trouble trouble, int error) {
    Registry::instance().report(file, trouble, error);
}

fs::path previousOf(const fs::path& file) {
    return file.string() + ".previous";
}

Outcome read(const fs::path& file, const Reader& reader) {
    Registry& registry = Registry::instance();
    const fs::path key = keyOf(file);
    const Bytes read = file.empty() ? Bytes{std::nullopt, ENOENT} : readWhole(file);
    if (!read.bytes && (read.error == ENOENT || read.error == ENOTDIR)) {
        {
            const std::scoped_lock lock(registry.mutex);
            registry.unreadable.erase(key);
        }
        // Set aside by a run that ended before it saved again. A file that the reader removed stays removed.
        if (anySetAside(file))
            tryToRead(readWhole(previousOf(file)).bytes, reader);
        return Outcome::Missing;
    }
    if (!read.bytes) {
        // A disk that fails to read, a folder in the file's place or another user's file is not damaged, and may be
        // whole tomorrow. The good copy before it serves meanwhile.
        bool isNew = false;
        {
            const std::scoped_lock lock(registry.mutex);
            isNew = registry.unreadable.insert_or_assign(key, read.error).second;
        }
        if (isNew)
            registry.report(file, Trouble::Unreadable, read.error);
        tryToRead(readWhole(previousOf(file)).bytes, reader);
        return Outcome::Unreadable;
    }
    {
        const std::scoped_lock lock(registry.mutex);
        registry.unreadable.erase(key);
    }
    if (reader(*read.bytes))
        return Outcome::Read;
    const std::optional<fs::path> aside = setAside(file);
    const bool recovered = tryToRead(readWhole(previousOf(file)).bytes, reader);
    registry.report(aside.value_or(file), recovered ? Trouble::Recovered : Trouble::Lost, 0);
    return recovered ? Outcome::Recovered : Outcome::Lost;
}

bool isUnreadable(const fs::path& file, int* error) {
    Registry& registry = Registry::instance();
    const std::scoped_lock lock(registry.mutex);
    const auto found = registry.unreadable.find(keyOf(file));
    if (found != registry.unreadable.end() && error)
        *error = found->second;
    return found != registry.unreadable.end();
}

bool replace(const fs::path& file, std::string_view bytes, const Saving& saving) {
    if (file.empty()) {
        errno = ENOENT;
        return false;
    }
    if (int error = 0; isUnreadable(file, &error)) {
        errno = error;
        return false;
    }
    Registry& registry = Registry::instance();
    const fs::path key = keyOf(file);
    const std::shared_ptr<std::mutex> writer = registry.writerOf(key);
    const std::scoped_lock writing(*writer);
    const std::string temporary = file.string() + ".tmp";
    // One left by a crash might have other permissions.
    ::unlink(temporary.c_str());
    const mode_t mode =
        saving.ownerOnly ? S_IRUSR | S_IWUSR : S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0)
        return false;
    // A file that the reader opened to others, or closed to them, stays so.
    if (struct stat existing{}; !saving.ownerOnly && ::stat(file.c_str(), &existing) == 0)
        ::fchmod(descriptor, existing.st_mode & 07777);
    bool written = writeAll(descriptor, bytes) && (!saving.durable || ::fsync(descriptor) == 0);
    int error = errno;
    if (::close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written) {
        if (saving.keepPrevious)
            keepAsPrevious(file);
        if (::rename(temporary.c_str(), file.c_str()) == 0)
            return true;
        error = errno;
    }
    ::unlink(temporary.c_str());
    errno = error;
    return false;
}

std::optional<fs::path> setAside(const fs::path& file, std::initializer_list<std::string_view> companions) {
    std::string aside = file.string() + ".damaged";
    // The name is taken only where it is free, so that no file set aside before, by this run or another, is lost.
    for (int number = 2;; ++number) {
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            break;
        const int why = errno;
        std::error_code error;
        const bool taken = why == EEXIST || fs::exists(fs::symlink_status(aside, error));
        // A file system that cannot refuse to replace is asked only after the name was seen free.
        if (!taken && why == EINVAL && ::rename(file.c_str(), aside.c_str()) == 0)
            break;
        if (!taken)
            return std::nullopt;
        aside = file.string() + ".damaged-" + std::to_string(number);
    }
    for (const std::string_view companion : companions) {
        const std::string from = file.string() + std::string(companion);
        const std::string to = aside + std::string(companion);
        ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    }
    return aside;
}

} // namespace lq::saved
