#include "support/folders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace test {

TempFolder::TempFolder() {
    std::string pattern = fs::temp_directory_path() / "lumenquill-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path TempFolder::write(const fs::path& name, std::string_view bytes) const {
    writeFile(path_ / name, bytes);
    return path_ / name;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void writeFile(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    if (!(out << bytes).flush())
        throw std::runtime_error("cannot write " + file.string());
}

fs::path sourceFolder() {
    return LQ_SOURCE_DIR;
}

fs::path buildFolder() {
    return LQ_BUILD_DIR;
}

} // namespace test
