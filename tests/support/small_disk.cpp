#include "support/small_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace test {
namespace {

constexpr char fillerName[] = ".filler";

/// A process of one thread mounts in a namespace of its own, which its children share and which ends with them, so
/// that nothing stays mounted after a crash.
void mountPrivatelyIfAlone() {
    static const bool once = [] {
        std::error_code error;
        const auto threads = std::distance(std::filesystem::directory_iterator("/proc/self/task", error), {});
        return threads == 1 && unshare(CLONE_NEWNS) == 0 &&
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    (void)once;
}

} // namespace

SmallDisk::SmallDisk(std::filesystem::path folder, std::uintmax_t bytes) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    mountPrivatelyIfAlone();
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    mounted_ = mount("lumenquill-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted_)
        umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::fill() const {
    const int file = open((folder_ / fillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file < 0)
        throw std::system_error(errno, std::generic_category(), "cannot fill " + folder_.string());
    // Smaller and smaller pieces take up the last blocks.
    const std::string block(1 << 16, 'x');
    for (std::size_t piece = block.size(); piece > 0; piece /= 2) {
        while (write(file, block.data(), piece) == static_cast<ssize_t>(piece)) {
        }
    }
    close(file);
}

void SmallDisk::makeRoom() const {
    std::filesystem::remove(folder_ / fillerName);
}

} // namespace test
