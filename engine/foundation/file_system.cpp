#include "foundation/file_system.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace ust {
namespace {

std::vector<std::string> listEntries(const std::string& folder, fs::file_type type) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error); entry != fs::directory_iterator(); entry.increment(error)) {
        if (entry->status(error).type() == type)
            names.push_back(entry->path().filename());
    }
    std::ranges::sort(names);
    return names;
}

} // namespace

bool fileExists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

std::vector<std::string> listFiles(const std::string& folder) {
    return listEntries(folder, fs::file_type::regular);
}

std::vector<std::string> listDirectory(const std::string& folder) {
    return listEntries(folder, fs::file_type::directory);
}

std::string getTempDir() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

bool isInsideFolder(const std::string& path, const std::string& folder) {
    // On failure these are empty.
    std::error_code error;
    const fs::path inner = fs::canonical(path, error);
    const fs::path outer = fs::canonical(folder, error);
    return !inner.empty() && !outer.empty() && std::ranges::mismatch(outer, inner).in1 == outer.end();
}

} // namespace ust
