#include "platform/mount_points.h"
#include "support/folders.h"

#include <gmock/gmock.h>

namespace {

namespace fs = std::filesystem;

/// A path as the table writes it, a space as an octal escape.
std::string inTable(const fs::path& path) {
    std::string text;
    for (const char byte : path.string())
        text += byte == ' ' ? std::string("\\040") : std::string(1, byte);
    return text;
}

TEST(MountPoints, AFolderOnADiskThatTheTableMountsButThatIsNotMountedIsFound) {
    const test::TempFolder folder;
    const fs::path outer = folder / "second disk";
    const fs::path books = outer / "Books";
    fs::create_directories(books / "Downloads");
    // As the system's table has them: a disk by label on the outer folder, one by device on the folder of books, the
    // root, a mounted one, swap, and one elsewhere.
    const fs::path table = folder.write("fstab", "# <file system> <mount point> <type> <options> <dump> <pass>\n"
                                                 "LABEL=Books " +
                                                     inTable(outer) +
                                                     " ext4 noauto,user 0 2\n"
                                                     "/dev/sdb1 " +
                                                     inTable(books) +
                                                     "/ ext4 defaults 0 2\n"
                                                     "/dev/sda1 / ext4 defaults 0 1\n"
                                                     "proc /proc proc defaults 0 0\n"
                                                     "/dev/sda2 none swap sw 0 0\n"
                                                     "/dev/sdc1 " +
                                                     (folder / "elsewhere").string() + " ext4 defaults 0 2\n");
    const auto found = lq::unmountedDiskHolding(books / "Downloads", table);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->mountPoint, books);
    EXPECT_EQ(found->source, "/dev/sdb1");
    const auto outerFound = lq::unmountedDiskHolding(outer / "other", table);
    ASSERT_TRUE(outerFound);
    EXPECT_EQ(outerFound->mountPoint, outer);
    EXPECT_EQ(outerFound->source, "LABEL=Books");

    // A link to the folder leads to its disk too.
    fs::create_directory_symlink(books / "Downloads", folder / "link");
    EXPECT_TRUE(lq::unmountedDiskHolding(folder / "link", table));

    for (const fs::path& other : {fs::path("/proc/self"), folder / "elsewhere-not", fs::path("/usr"), folder.path()})
        EXPECT_FALSE(lq::unmountedDiskHolding(other, table)) << other;
    EXPECT_FALSE(lq::unmountedDiskHolding(books, folder / "no table"));
}

} // namespace
