#include "books/zip_helper.h"

#include "reader/stream_registry.h"

#include <algorithm>
#include <glib.h>
#include <ust/stream.h>
#include <ust/zip.h>

namespace lq::LQZipHelper {
namespace {

struct Archive {
    explicit Archive(const std::filesystem::path& path)
        : file(ust_stream_loadFileStream(path.c_str())), zip(file ? ust_zip_open(file.get()) : -1) {}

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

bool extract(const Archive& archive, const std::string& name, const std::filesystem::path& target) {
    std::error_code error;
    if (create_directories(target.parent_path(), error); error)
        g_warning("Could not create dir: %s", error.message().c_str());
    const StreamHandle entry(ust_zip_getFile(archive.zip.get(), name.c_str()));
    const StreamHandle file(ust_stream_newWriteFileStream(target.c_str()));
    return file && ust_stream_copyTo(entry.get(), file.get());
}

} // namespace

std::vector<std::string> entryNames(const std::filesystem::path& archive) {
    return Archive(archive).names();
}

bool unzip(const std::filesystem::path& archive, const std::filesystem::path& destination, std::stop_token stop) {
    const Archive opened(archive);
    const std::vector<std::string> names = opened.names();
    if (names.empty() || std::ranges::any_of(names, leadsOutside))
        return false;
    return std::ranges::all_of(names, [&](const std::string& name) {
        const bool skipped = !pathOf(name).has_filename() || name.find("__MACOSX") != name.npos;
        return skipped || (!stop.stop_requested() && extract(opened, name, destination / pathOf(name)));
    });
}

} // namespace lq::LQZipHelper
