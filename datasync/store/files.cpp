#include "store/files.h"

#include "store/percent_encoding.h"

#include <cerrno>
#include <mutex>
#include <set>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace datasync {
namespace {

bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = TEMP_FAILURE_RETRY(::write(descriptor, bytes.data(), bytes.size()));
        if (written <= 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

/// FNV-1a. Unlike std::hash it is the same in every build, as a file name must be.
std::uint64_t stableHash(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const unsigned char byte : text)
        hash = (hash ^ byte) * 0x100000001B3;
    return hash;
}

struct Read {
    std::optional<std::string> bytes;
    /// The system's reason when there are none.
    int error = 0;
};

Read readBytes(const fs::path& file) {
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
        bytes.append(block, got);
    }
    ::close(descriptor);
    return {std::move(bytes), 0};
}

fs::path previousOf(const fs::path& file) {
    return file.string() + ".previous";
}

/// Files that the system would not give when they were read, which a save would otherwise destroy.
struct Troubles {
    std::mutex mutex;
    std::set<fs::path> unreadable;
    FileTroubleReporter reporter;

    static Troubles& instance() {
        static Troubles troubles;
        return troubles;
    }
    void report(const fs::path& file, FileTrouble trouble, int error) {
        FileTroubleReporter told;
        {
            const std::scoped_lock lock(mutex);
            if (trouble == FileTrouble::Unreadable)
                unreadable.insert(file.lexically_normal());
            told = reporter;
        }
        if (told)
            told(file, trouble, error);
    }
    void forget(const fs::path& file) {
        const std::scoped_lock lock(mutex);
        unreadable.erase(file.lexically_normal());
    }
    bool isUnreadable(const fs::path& file) {
        const std::scoped_lock lock(mutex);
        return unreadable.contains(file.lexically_normal());
    }
};

bool tryToUse(const std::optional<std::string>& bytes, const std::function<void(std::string_view)>& use) {
    if (!bytes)
        return false;
    try {
        use(*bytes);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

/// Keeps the file that is about to be replaced as the previous good copy, without copying its bytes.
void keepAsPrevious(const fs::path& file) {
    const std::string previous = previousOf(file).string();
    const std::string linking = previous + ".tmp";
    ::unlink(linking.c_str());
    if (::link(file.c_str(), linking.c_str()) == 0 && ::rename(linking.c_str(), previous.c_str()) != 0)
        ::unlink(linking.c_str());
}

} // namespace

std::optional<std::string> readFile(const fs::path& file) {
    return readBytes(file).bytes;
}

void setFileTroubleReporter(FileTroubleReporter reporter) {
    Troubles& troubles = Troubles::instance();
    const std::scoped_lock lock(troubles.mutex);
    troubles.reporter = std::move(reporter);
}

bool readKeptFile(const fs::path& file, const std::function<void(std::string_view bytes)>& use) {
    Troubles& troubles = Troubles::instance();
    troubles.forget(file);
    const Read read = readBytes(file);
    if (read.error == ENOENT) {
        // Set aside by a run that ended before it saved again. A file that the reader removed stays removed.
        std::error_code error;
        if (fs::exists(file.string() + ".damaged", error))
            tryToUse(readBytes(previousOf(file)).bytes, use);
        return true;
    }
    if (!read.bytes) {
        // A disk that fails to read, or a file that another user owns, is not damaged, and may be whole tomorrow. The
        // good copy before it serves meanwhile.
        troubles.report(file, FileTrouble::Unreadable, read.error);
        return tryToUse(readBytes(previousOf(file)).bytes, use);
    }
    if (tryToUse(read.bytes, use))
        return true;
    setAside(file);
    const bool recovered = tryToUse(readBytes(previousOf(file)).bytes, use);
    troubles.report(file, recovered ? FileTrouble::Recovered : FileTrouble::Lost, 0);
    return recovered;
}

bool replaceFile(const fs::path& file, std::string_view bytes, Durability durability) {
    if (file.empty())
        return false;
    if (Troubles::instance().isUnreadable(file)) {
        errno = EACCES;
        return false;
    }
    const std::string temporary = file.string() + ".tmp";
    // One left by a crash might have other permissions.
    ::unlink(temporary.c_str());
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return false;
    const bool written = writeAll(descriptor, bytes) && (durability == Durability::Derived || ::fsync(descriptor) == 0);
    if (::close(descriptor) == 0 && written) {
        if (durability == Durability::Precious)
            keepAsPrevious(file);
        if (::rename(temporary.c_str(), file.c_str()) == 0)
            return true;
    }
    ::unlink(temporary.c_str());
    return false;
}

void setAside(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return;
    std::string aside = file.string() + ".damaged";
    for (int number = 2; fs::exists(aside, error); ++number)
        aside = file.string() + ".damaged-" + std::to_string(number);
    fs::rename(file, aside, error);
}

fs::path fileForId(const fs::path& folder, std::string_view prefix, std::string_view id, std::string_view extension) {
    // Leaves room within a file name's 255 bytes for the prefix, the hash and every suffix.
    constexpr std::size_t longestName = 200;
    std::string name = percentEncode(id, [](unsigned char byte) { return byte == '/' || byte == '\0'; });
    if (name.size() > longestName)
        name = name.substr(0, longestName) + std::to_string(stableHash(id));
    return folder / (std::string(prefix) + name + std::string(extension));
}

} // namespace datasync
