/// A real file system of a few hundred kilobytes, mounted over a folder for the life of the object, that a test fills
/// to see what a full disk does and empties to give the room back. Mounting needs the right to mount; without it the
/// test is skipped (`GTEST_SKIP` on `available()` false).
#pragma once

#include <cstdint>
#include <filesystem>

namespace test {

class SmallDisk {
public:
    /// Creates the folder if need be. What it held is hidden while the disk is mounted.
    SmallDisk(std::filesystem::path folder, std::uintmax_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool available() const { return mounted_; }
    const std::filesystem::path& path() const { return folder_; }

    /// Writes a filler file until no byte more fits.
    void fill() const;
    /// Removes the filler.
    void makeRoom() const;

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

} // namespace test
