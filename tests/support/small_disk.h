/// A real file system of a few megabytes at most, mounted over a folder for the life of the object, that a test fills
/// to see what a full disk does and empties to give the room back. Mounting needs the right to mount; without it the
/// test is skipped (`GTEST_SKIP` on `available()` false).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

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

    /// Writes a filler file until no byte more fits, and keeps the disk full until `makeRoom`, whatever a program on
    /// it does: the blocks of a file that is removed or replaced stay taken until then, so that whether a save fits
    /// depends on nothing that ran before it, such as another save that failed and removed its partial file. Room that
    /// comes back otherwise, as when a file is cut short, is taken again within a millisecond or so.
    void fill() const;
    /// Stops keeping the disk full, gives back the blocks of the files removed meanwhile, and removes the filler.
    void makeRoom() const;

private:
    class Keeper;

    std::filesystem::path folder_;
    bool mounted_ = false;
    mutable std::unique_ptr<Keeper> keeper_;
};

} // namespace test
