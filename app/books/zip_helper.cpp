#include "books/zip_helper.h"

#include "reader/stream_registry.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <glib.h>
#include <limits>
#include <unistd.h>
#include <ust/stream.h>
#include <ust/zip.h>

namespace lq::LQZipHelper {
namespace {

struct Archive {
    explicit Archive(const std::filesystem::path& path)
        : file(ust_stream_loadFileStream(path.c_str())), zip(file ? ust_zip_open(file.get()) : -1) {
        // Entries are written through streams of this program, which count their bytes.
        registerHostStreamCallbacks();
    }

    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (int index = 0, count = ust_zip_fileCount(zip.get()); index < count; ++index)
            all.emplace_back(ust_zip_fileName(zip.get(), index));
        return all;
    }

    StreamHandle file;
    StreamHandle zip;
};

/// Some archivers write a backslash between folders.
std::filesystem::path pathOf(std::string name) {
    std::ranges::replace(name, '\\', '/');
    return std::filesystem::path(name).lexically_normal();
}

bool leadsOutside(const std::string& name) {
    const std::filesystem::path path = pathOf(name);
    return path.empty() || path.is_absolute() || *path.begin() == "..";
}

/// The bytes that one unpacking may still write, shared by all its files.
struct Budget {
    ust_zip_budget spend{};
    /// What it ends with when `spend` runs out.
    UnzipResult whenSpent = UnzipResult::TooLarge;
    UnzipResult failure = UnzipResult::Failed;
    std::stop_token stop;
};

/// A file that the engine writes an entry into, within the budget.
class BudgetedFile final : public Stream {
public:
    BudgetedFile(const std::filesystem::path& path, Budget& budget)
        : descriptor_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)), budget_(budget) {}
    ~BudgetedFile() override { close(); }

    bool isOpen() const override { return descriptor_ >= 0; }
    void close() override {
        if (descriptor_ >= 0 && ::close(std::exchange(descriptor_, -1)) != 0)
            fail(errno);
    }
    std::int64_t size() const override { return written_; }
    std::int64_t tell() const override { return written_; }

    bool write(std::string_view bytes) override {
        if (budget_.stop.stop_requested()) {
            budget_.failure = UnzipResult::Stopped;
            return false;
        }
        if (!ust_zip_spendOnBytes(&budget_.spend, bytes.size())) {
            budget_.failure = budget_.whenSpent;
            return false;
        }
        while (!bytes.empty()) {
            const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return fail(errno);
            bytes.remove_prefix(count);
            written_ += count;
        }
        return true;
    }

    bool failed() const { return failed_; }

private:
    bool fail(int error) {
        failed_ = true;
        if (error == ENOSPC || error == EDQUOT)
            budget_.failure = UnzipResult::NoRoom;
        return false;
    }

    int descriptor_;
    Budget& budget_;
    std::int64_t written_ = 0;
    bool failed_ = false;
};

bool extract(const Archive& archive, const std::string& name, const std::filesystem::path& target, Budget& budget) {
    std::error_code error;
    if (create_directories(target.parent_path(), error); error) {
        g_warning("Could not create dir: %s", error.message().c_str());
        if (error == std::errc::no_space_on_device)
            budget.failure = UnzipResult::NoRoom;
        return false;
    }
    const StreamHandle entry(ust_zip_getFile(archive.zip.get(), name.c_str()));
    const auto file = std::make_shared<BudgetedFile>(target, budget);
    if (!file->isOpen())
        return false;
    const bool copied = [&] {
        const StreamHandle writing = StreamHandle::writingTo(file);
        return ust_stream_copyTo(entry.get(), writing.get()) != 0;
    }();
    file->close();
    return copied && !file->failed();
}

/// The room that the disk holding the destination has, or is to hold it. A disk that does not say is not held back.
std::uintmax_t availableAt(std::filesystem::path folder) {
    std::error_code error;
    while (!exists(folder, error) && folder.has_relative_path())
        folder = folder.parent_path();
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    return error ? std::numeric_limits<std::uintmax_t>::max() : space.available;
}

} // namespace

std::vector<std::string> entryNames(const std::filesystem::path& archive) {
    return Archive(archive).names();
}

UnzipResult unzip(const std::filesystem::path& archive, const std::filesystem::path& destination, std::stop_token stop,
                  std::uintmax_t reserve, const ust_zip_limits& limits) {
    std::error_code error;
    const std::uintmax_t packed = std::filesystem::file_size(archive, error);
    if (error)
        return UnzipResult::Failed;
    const Archive opened(archive);
    const std::vector<std::string> names = opened.names();
    Budget budget;
    if (!ust_zip_beginBudget(&limits, packed, names.size(), &budget.spend))
        return UnzipResult::TooManyEntries;
    if (names.empty() || std::ranges::any_of(names, leadsOutside))
        return UnzipResult::Failed;

    const std::uintmax_t available = availableAt(destination);
    const std::uintmax_t room = available > reserve ? (available - reserve) / 2 : 0;
    // An archive seldom becomes smaller than it is, so one that does not fit as it is cannot be unpacked.
    if (room < packed)
        return UnzipResult::NoRoom;
    if (ust_zip_capBudget(&budget.spend, room))
        budget.whenSpent = UnzipResult::NoRoom;
    budget.stop = stop;

    const bool unpacked = std::ranges::all_of(names, [&](const std::string& name) {
        if (!ust_zip_unpackingWrites(name.c_str()))
            return true;
        if (stop.stop_requested()) {
            budget.failure = UnzipResult::Stopped;
            return false;
        }
        if (!ust_zip_spendOnFile(&budget.spend)) {
            budget.failure = budget.whenSpent;
            return false;
        }
        return extract(opened, name, destination / pathOf(name), budget);
    });
    return unpacked ? UnzipResult::Unpacked : budget.failure;
}

} // namespace lq::LQZipHelper
