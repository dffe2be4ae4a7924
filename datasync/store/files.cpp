#include "store/files.h"

#include "store/percent_encoding.h"

#include <fstream>
#include <sstream>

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

} // namespace

std::optional<std::string> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

bool replaceFile(const fs::path& file, std::string_view bytes, Durability durability) {
    if (file.empty())
        return false;
    const std::string temporary = file.string() + ".tmp";
    // One left by a crash might have other permissions.
    ::unlink(temporary.c_str());
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return false;
    const bool written = writeAll(descriptor, bytes) && (durability == Durability::Derived || ::fsync(descriptor) == 0);
    if (::close(descriptor) == 0 && written && ::rename(temporary.c_str(), file.c_str()) == 0)
        return true;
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
