/// Replaces files on a thread of its own, so that the caller need not wait for the disk. A file's writes land in the
/// order asked, each as `replaceFile` writes it; of those that wait behind the one in progress, only the newest is
/// written, and each of them is told its result. Process-wide; any thread may call it.
#pragma once

#include "store/files.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace datasync {

class FileWriter {
public:
    /// Called on the thread that wrote the file, which it must not make wait for this writer.
    using Done = std::function<void(bool written)>;
    /// Makes the bytes on the writer's thread, from what the caller took while it could.
    using Bytes = std::function<std::string()>;

    static FileWriter& instance();
    /// The thread begins with the first `replaceLater`.
    FileWriter();
    /// Writes what waits first.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    /// Returns at once. A write of the file that still waits is replaced by this one, and hears its result.
    void replaceLater(const std::filesystem::path& file, Bytes bytes, Durability durability, Done done);
    /// Writes on the calling thread, after the write of the file in progress; one still waiting is dropped for this.
    bool replaceNow(const std::filesystem::path& file, std::string_view bytes, Durability durability);
    /// Returns once every write asked before has ended.
    void finish();

private:
    struct Write {
        std::filesystem::path file;
        Bytes bytes;
        Durability durability;
        std::vector<Done> done;
    };

    void run();
    /// Takes the waiting write of the file out of the queue, if there is one. The lock must be held.
    std::optional<Write> takeWaiting(const std::filesystem::path& file);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Write> waiting_;
    /// Files that are being written, by the writer's thread or a caller of `replaceNow`.
    std::set<std::filesystem::path> inProgress_;
    /// Files that callers of `replaceNow` wait to write.
    std::multiset<std::filesystem::path> claimed_;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace datasync
