#include "store/files.h"

#include <lq/percent_escape.h>
#include <lq/saved_files.h>

#include <stdexcept>

namespace fs = std::filesystem;

namespace datasync {
namespace {

/// FNV-1a. Unlike std::hash it is the same in every build, as a file name must be.
std::uint64_t stableHash(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const unsigned char byte : text)
        hash = (hash ^ byte) * 0x100000001B3;
    return hash;
}

} // namespace

std::optional<std::string> readFile(const fs::path& file) {
    return lq::saved::readWhole(file).bytes;
}

void setFileTroubleReporter(FileTroubleReporter reporter) {
    if (!reporter)
        return lq::saved::setReporter(nullptr);
    lq::saved::setReporter(
        [reporter = std::move(reporter)](const fs::path& file, lq::saved::Trouble trouble, int error) {
            reporter(file, FileTrouble(trouble), error);
        });
}

bool readKeptFile(const fs::path& file, const std::function<void(std::string_view bytes)>& use) {
    bool used = false;
    const lq::saved::Outcome outcome = lq::saved::read(file, [&](std::string_view bytes) {
        try {
            use(bytes);
            return used = true;
        } catch (const std::runtime_error&) {
            return false;
        }
    });
    return used || outcome == lq::saved::Outcome::Missing;
}

bool replaceFile(const fs::path& file, std::string_view bytes, Durability durability) {
    const bool precious = durability == Durability::Precious;
    return lq::saved::replace(file, bytes, {.keepPrevious = precious, .durable = precious, .ownerOnly = true});
}

void setAside(const fs::path& file) {
    std::error_code error;
    if (fs::is_regular_file(file, error))
        lq::saved::setAside(file);
}

fs::path fileForId(const fs::path& folder, std::string_view prefix, std::string_view id, std::string_view extension) {
    // Leaves room within a file name's 255 bytes for the prefix, the hash and every suffix.
    constexpr std::size_t longestName = 200;
    std::string name = lq::percentEscaped(id, [](unsigned char byte) { return byte != '/' && byte != '\0'; });
    if (name.size() > longestName)
        name = name.substr(0, longestName) + std::to_string(stableHash(id));
    return folder / (std::string(prefix) + name + std::string(extension));
}

} // namespace datasync
