/// Replaces files on a thread of its own, so that the caller need not wait for the disk. A file's writes land in the
/// order asked, each as `replaceFile` writes it; of those that wait behind the one in progress, only the newest is
/// written, and each of them is told its result. Process-wide; any thread may call it.
#pragma once

#include "store/files.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace datasync {

class FileWriter {
public:
    /// Called on the thread that wrote the file, which it must not make wait for this writer; on the caller's, when no
    /// thread could be started to write it.
    using Done = std::function<void(bool written)>;
    /// Makes the bytes on the writer's thread, from what the caller took while it could.
    using Bytes = std::function<std::string()>;
    /// Starts a thread that runs the body, or throws `std::system_error` as `std::thread` does when it cannot.
    using StartThread = std::function<std::thread(std::function<void()> body)>;

    static FileWriter& instance();
    /// The thread begins with the first `replaceLater`, and is tried again with the next one if it could not start.
    explicit FileWriter(StartThread startThread = startStandardThread);
    /// Writes what waits first.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    /// Returns at once. A write of the file that still waits is replaced by this one, and hears its result. A write
    /// whose bytes cannot be made, or that fails in any other way, is told false.
    void replaceLater(const std::filesystem::path& file, Bytes bytes, Durability durability, Done done);
    /// Writes on the calling thread, after the write of the file in progress; one still waiting is dropped for this.
    bool replaceNow(const std::filesystem::path& file, std::string_view bytes, Durability durability);
    /// Returns once every write asked before has ended.
    void finish();

private:
    /// What a file is, whatever the spelling of its path: its folder, as the file system knows it, and its name there.
    /// Two writes of one file under two spellings would otherwise share its temporary file at once.
    struct FileKey {
        dev_t device = 0;
        ino_t folder = 0;
        /// The whole path, made plain, where the folder cannot be found.
        std::string name;
        auto operator<=>(const FileKey&) const = default;
    };
    static FileKey keyOf(const std::filesystem::path& file);
    static std::thread startStandardThread(std::function<void()> body) { return std::thread(std::move(body)); }

    struct Write {
        FileKey key;
        std::filesystem::path file;
        Bytes bytes;
        Durability durability;
        std::vector<Done> done;
    };

    void run();
    /// Whether the writer's thread may write the file now. The lock must be held.
    bool isFree(const FileKey& key) const;
    /// Takes the waiting write of the file out of the queue, if there is one. The lock must be held.
    std::optional<Write> takeWaiting(const FileKey& key);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Write> waiting_;
    /// The file that the writer's thread writes now.
    std::optional<FileKey> writing_;
    /// Files that callers of `replaceNow` write now.
    std::set<FileKey> inProgress_;
    /// Files that callers of `replaceNow` wait to write.
    std::multiset<FileKey> claimed_;
    bool ending_ = false;
    StartThread startThread_;
    std::thread thread_;
};

} // namespace datasync
