#include "store/file_writer.h"

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace datasync {
namespace {

void tell(const std::vector<FileWriter::Done>& done, bool written) {
    for (const FileWriter::Done& each : done) {
        // One caller that cannot take its answer, as when memory runs out, keeps it from none of the others.
        try {
            if (each)
                each(written);
        } catch (...) {
        }
    }
}

/// False for a write that throws, such as one whose bytes need more memory than there is.
template <class Writing>
bool unlessThrown(Writing writing) {
    try {
        return writing();
    } catch (...) {
        return false;
    }
}

} // namespace

FileWriter& FileWriter::instance() {
    static FileWriter writer;
    return writer;
}

FileWriter::FileWriter(StartThread startThread) : startThread_(std::move(startThread)) {}

FileWriter::FileKey FileWriter::keyOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    struct stat found {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &found) == 0)
        return {found.st_dev, found.st_ino, file.filename().string()};
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(file, error);
    return {0, 0, (error ? file : whole).lexically_normal().string()};
}

FileWriter::~FileWriter() {
    {
        const std::scoped_lock lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool FileWriter::isFree(const FileKey& key) const {
    return !inProgress_.contains(key) && !claimed_.contains(key) && writing_ != key;
}

std::optional<FileWriter::Write> FileWriter::takeWaiting(const FileKey& key) {
    const auto found = std::ranges::find(waiting_, key, &Write::key);
    if (found == waiting_.end())
        return std::nullopt;
    Write write = std::move(*found);
    waiting_.erase(found);
    return write;
}

void FileWriter::replaceLater(const std::filesystem::path& file, Bytes bytes, Durability durability, Done done) {
    FileKey key = keyOf(file);
    std::deque<Write> unwritten;
    {
        const std::scoped_lock lock(mutex_);
        const auto found = std::ranges::find(waiting_, key, &Write::key);
        Write& write =
            found == waiting_.end() ? waiting_.emplace_back(Write{std::move(key), file, {}, durability, {}}) : *found;
        write.file = file;
        write.bytes = std::move(bytes);
        write.durability = durability;
        write.done.push_back(std::move(done));
        // Only a process that writes later has the thread.
        if (!thread_.joinable()) {
            try {
                thread_ = startThread_([this] { run(); });
            } catch (...) {
                // Nothing would write what waits, and `finish` would wait for ever. The thread's own record may
                // have lacked the memory as well as the thread itself.
                unwritten = std::exchange(waiting_, {});
            }
        }
    }
    changed_.notify_all();
    for (const Write& write : unwritten)
        tell(write.done, false);
}

bool FileWriter::replaceNow(const std::filesystem::path& file, std::string_view bytes, Durability durability) {
    const FileKey key = keyOf(file);
    std::optional<Write> dropped;
    {
        std::unique_lock lock(mutex_);
        // So that the writer's thread does not take the waiting write first.
        const auto claim = claimed_.insert(key);
        changed_.wait(lock, [&] { return !inProgress_.contains(key) && writing_ != key; });
        claimed_.erase(claim);
        dropped = takeWaiting(key);
        inProgress_.insert(key);
    }
    const bool written = unlessThrown([&] { return replaceFile(file, bytes, durability); });
    {
        const std::scoped_lock lock(mutex_);
        inProgress_.erase(key);
    }
    changed_.notify_all();
    if (dropped)
        tell(dropped->done, written);
    return written;
}

void FileWriter::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && inProgress_.empty() && !writing_; });
}

void FileWriter::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        const auto ready = [this] {
            return std::ranges::find_if(waiting_, [this](const Write& write) { return isFree(write.key); });
        };
        changed_.wait(lock, [&] { return ready() != waiting_.end() || (ending_ && waiting_.empty()); });
        const auto next = ready();
        if (next == waiting_.end())
            return;
        Write write = std::move(*next);
        waiting_.erase(next);
        // Moved, not copied: nothing here may fail for want of memory.
        writing_ = std::move(write.key);
        lock.unlock();
        const bool written = unlessThrown([&] { return replaceFile(write.file, write.bytes(), write.durability); });
        tell(write.done, written);
        lock.lock();
        writing_.reset();
        changed_.notify_all();
    }
}

} // namespace datasync
