#include "support/small_disk.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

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

int opened(int descriptor, const std::filesystem::path& folder) {
    if (descriptor < 0)
        throw std::system_error(errno, std::generic_category(), "cannot keep " + folder.string() + " full");
    return descriptor;
}

} // namespace

/// Keeps a disk full. It holds every file that has blocks, so that removing or replacing one frees none of them, and
/// on a thread of its own holds each file as it is written and takes back whatever room comes free all the same: a
/// change in any folder of the disk wakes it, and it looks at the room every millisecond besides.
class SmallDisk::Keeper {
public:
    explicit Keeper(const std::filesystem::path& folder)
        : folder_(folder),
          filler_(
              opened(::open((folder / fillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600), folder)),
          changes_(opened(inotify_init1(IN_NONBLOCK | IN_CLOEXEC), folder)),
          stop_(opened(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC), folder)) {
        watchFolders();
        takeRoom();
        // A file written as the disk filled is held too, and the room of one removed before it could be is taken.
        holdFiles();
        takeRoom();
        thread_ = std::thread([this] { keep(); });
    }

    ~Keeper() {
        const std::uint64_t once = 1;
        (void)!::write(stop_, &once, sizeof once);
        thread_.join();
        for (const auto& [file, held] : held_)
            ::close(held);
        for (const int descriptor : {stop_, changes_, filler_})
            ::close(descriptor);
    }

    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

    /// Writes to the filler until no byte more fits, in smaller and smaller pieces that take up the last blocks.
    void takeRoom() const {
        static const std::string block(1 << 16, 'x');
        for (std::size_t piece = block.size(); piece > 0; piece /= 2) {
            while (::write(filler_, block.data(), piece) == static_cast<ssize_t>(piece)) {
            }
        }
    }

private:
    using FileId = std::pair<dev_t, ino_t>;

    /// Every folder of the disk, those made later as well.
    void watchFolders() const {
        constexpr std::uint32_t changes = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY;
        inotify_add_watch(changes_, folder_.c_str(), changes);
        std::error_code error;
        for (auto entry = std::filesystem::recursive_directory_iterator(folder_, error);
             !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
            std::error_code ignored;
            if (entry->is_directory(ignored))
                inotify_add_watch(changes_, entry->path().c_str(), changes);
        }
    }

    /// Holds each file of the disk that has blocks and is not held yet. A path descriptor is enough to keep them.
    void holdFiles() {
        std::error_code error;
        for (auto entry = std::filesystem::recursive_directory_iterator(folder_, error);
             !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
            const int file = ::open(entry->path().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            struct stat found {};
            if (file < 0)
                continue;
            if (::fstat(file, &found) == 0 && S_ISREG(found.st_mode) && found.st_blocks > 0 &&
                held_.try_emplace({found.st_dev, found.st_ino}, file).second)
                continue;
            ::close(file);
        }
    }

    bool hasRoom() const {
        struct statvfs disk {};
        return ::statvfs(folder_.c_str(), &disk) == 0 && disk.f_bfree > 0;
    }

    void keep() {
        while (true) {
            pollfd woken[] = {{changes_, POLLIN, 0}, {stop_, POLLIN, 0}};
            ::poll(woken, std::size(woken), 1);
            if (woken[1].revents & POLLIN)
                return;
            bool changed = false;
            bool newFolder = false;
            alignas(inotify_event) char events[4096];
            for (ssize_t got; (got = ::read(changes_, events, sizeof events)) > 0;) {
                changed = true;
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    newFolder |= (event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO));
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            if (newFolder)
                watchFolders();
            // A file that was written is held before it can be removed.
            if (changed)
                holdFiles();
            if (hasRoom()) {
                takeRoom();
                holdFiles();
            }
        }
    }

    std::filesystem::path folder_;
    int filler_;
    int changes_;
    int stop_;
    /// Owned by the thread once it runs.
    std::map<FileId, int> held_;
    std::thread thread_;
};

SmallDisk::SmallDisk(std::filesystem::path folder, std::uintmax_t bytes) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    mountPrivatelyIfAlone();
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    mounted_ = mount("lumenquill-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    keeper_.reset();
    if (mounted_)
        umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::fill() const {
    if (keeper_)
        keeper_->takeRoom();
    else
        keeper_ = std::make_unique<Keeper>(folder_);
}

void SmallDisk::makeRoom() const {
    keeper_.reset();
    std::filesystem::remove(folder_ / fillerName);
}

} // namespace test
