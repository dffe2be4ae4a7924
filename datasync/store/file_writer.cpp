#include "store/file_writer.h"

#include <algorithm>

namespace datasync {
namespace {

void tell(const std::vector<FileWriter::Done>& done, bool written) {
    for (const FileWriter::Done& each : done)
        if (each)
            each(written);
}

} // namespace

FileWriter& FileWriter::instance() {
    static FileWriter writer;
    return writer;
}

FileWriter::FileWriter() = default;

FileWriter::~FileWriter() {
    {
        const std::scoped_lock lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::optional<FileWriter::Write> FileWriter::takeWaiting(const std::filesystem::path& file) {
    const auto found = std::ranges::find(waiting_, file, &Write::file);
    if (found == waiting_.end())
        return std::nullopt;
    Write write = std::move(*found);
    waiting_.erase(found);
    return write;
}

void FileWriter::replaceLater(const std::filesystem::path& file, Bytes bytes, Durability durability, Done done) {
    {
        const std::scoped_lock lock(mutex_);
        const auto found = std::ranges::find(waiting_, file, &Write::file);
        Write& write = found == waiting_.end() ? waiting_.emplace_back(Write{file, {}, durability, {}}) : *found;
        write.bytes = std::move(bytes);
        write.durability = durability;
        write.done.push_back(std::move(done));
        // Only a process that writes later has the thread.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

bool FileWriter::replaceNow(const std::filesystem::path& file, std::string_view bytes, Durability durability) {
    std::optional<Write> dropped;
    {
        std::unique_lock lock(mutex_);
        // So that the writer's thread does not take the waiting write first.
        const auto claim = claimed_.insert(file);
        changed_.wait(lock, [&] { return !inProgress_.contains(file); });
        claimed_.erase(claim);
        dropped = takeWaiting(file);
        inProgress_.insert(file);
    }
    const bool written = replaceFile(file, bytes, durability);
    {
        const std::scoped_lock lock(mutex_);
        inProgress_.erase(file);
    }
    changed_.notify_all();
    if (dropped)
        tell(dropped->done, written);
    return written;
}

void FileWriter::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && inProgress_.empty(); });
}

void FileWriter::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        const auto ready = [this] {
            return std::ranges::find_if(waiting_, [this](const Write& write) {
                return !inProgress_.contains(write.file) && !claimed_.contains(write.file);
            });
        };
        changed_.wait(lock, [&] { return ready() != waiting_.end() || (ending_ && waiting_.empty()); });
        const auto next = ready();
        if (next == waiting_.end())
            return;
        Write write = std::move(*next);
        waiting_.erase(next);
        inProgress_.insert(write.file);
        lock.unlock();
        const bool written = replaceFile(write.file, write.bytes(), write.durability);
        tell(write.done, written);
        lock.lock();
        inProgress_.erase(write.file);
        changed_.notify_all();
    }
}

} // namespace datasync
