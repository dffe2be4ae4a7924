/// Folders and whole files for tests. Failures throw, which fails the test.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test {

/// A new empty folder that is removed, with all it holds, when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

    /// Writes a file below the folder and returns its path.
    std::filesystem::path write(const std::filesystem::path& name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& file);

/// Creates the file's folder if need be.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

/// The root of the checkout.
std::filesystem::path sourceFolder();

/// The folder that holds bin/, lib/ and share/.
std::filesystem::path buildFolder();

} // namespace test
