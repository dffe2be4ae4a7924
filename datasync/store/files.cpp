#include "store/files.h"

#include <lq/percent_escape.h>
#include <lq/saved_files.h>

#include <stdexcept>
#include <vector>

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

enum class Naming {
    /// "%" is escaped, so that every id has a name of its own.
    Present,
    /// Only "/" and NUL were escaped, and "a/b" and "a%2Fb" shared a name.
    Earlier,
};

std::string nameFor(std::string_view id, Naming naming) {
    // Leaves room within a file name's 255 bytes for the prefix, the hash and every suffix.
    constexpr std::size_t longestName = 200;
    std::string name = lq::percentEscaped(id, [naming](unsigned char byte) {
        return byte != '/' && byte != '\0' && (byte != '%' || naming == Naming::Earlier);
    });
    if (name.size() > longestName)
        name = name.substr(0, longestName) + std::to_string(stableHash(id));
    return name;
}

/// Whether a name that the earlier rule gave could be the present name of another id: only an id with "%25" in it
/// had such a name ("a%25b" had what "a%b" has now), since the earlier rule wrote no other "%25".
bool mayBeTakenForPresent(std::string_view name) {
    return name.find("%25") != std::string_view::npos;
}

bool isThere(const fs::path& file) {
    std::error_code error;
    // A file that the system will not tell of counts as there.
    return fs::symlink_status(file, error).type() != fs::file_type::not_found;
}

constexpr char earlierFolder[] = "earlier";
constexpr char namesMark[] = "names";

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

bool hasKeptFile(const fs::path& file) {
    return isThere(file) || isThere(lq::saved::previousOf(file));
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
    return folder / (std::string(prefix) + nameFor(id, Naming::Present) + std::string(extension));
}

std::optional<fs::path> earlierFileForId(const fs::path& folder, std::string_view prefix, std::string_view id,
                                         std::string_view extension) {
    const std::string name = nameFor(id, Naming::Earlier);
    if (name == nameFor(id, Naming::Present))
        return std::nullopt;
    return folder / earlierFolder / (std::string(prefix) + name + std::string(extension));
}

void keepEarlierNames(const fs::path& folder, std::string_view prefix) {
    const fs::path mark = folder / namesMark;
    if (isThere(mark))
        return;
    std::error_code error;
    std::vector<fs::path> earlier;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        // Only an id with "%", "/" or NUL in it had a "%" in its name.
        const std::string name = entry->path().filename().string();
        if (name.starts_with(prefix) && name.find('%') != std::string::npos && entry->is_regular_file(error))
            earlier.push_back(entry->path());
    }
    if (error)
        return;
    bool keptAll = true;
    for (const fs::path& file : earlier) {
        std::error_code folderError;
        fs::create_directory(folder / earlierFolder, folderError);
        const fs::path kept = folder / earlierFolder / file.filename();
        bool isKept = true;
        if (mayBeTakenForPresent(file.filename().native())) {
            std::error_code moveError;
            fs::rename(file, kept, moveError);
            isKept = !moveError;
        } else if (!isThere(kept)) {
            const std::optional<std::string> bytes = readFile(file);
            isKept = bytes && lq::saved::replace(kept, *bytes, {.durable = true, .ownerOnly = true});
        }
        keptAll = keptAll && isKept;
    }
    // Without the mark the next start looks again, and keeps only what it has not kept yet.
    if (keptAll)
        lq::saved::replace(mark, "Each \"%\" of an id is \"%25\" in the names of these files.\n",
                           {.durable = true, .ownerOnly = true});
}

} // namespace datasync
