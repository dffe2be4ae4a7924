#include "platform/folders.h"

#include "platform/book_file.h"

#include <lq/saved_files.h>

#include <glibmm/checksum.h>
#include <glibmm/convert.h>
#include <glibmm/miscutils.h>

#include <glib/gstdio.h>

#include <algorithm>

namespace lq {
namespace {

std::filesystem::path ownFolderIn(const std::filesystem::path& parent) {
    const std::filesystem::path folder = parent / "lumenquill";
    g_mkdir_with_parents(folder.c_str(), S_IRWXU);
    return folder;
}

} // namespace

std::filesystem::path documentsFolder() {
    return ownFolderIn(Glib::get_user_data_dir());
}

std::filesystem::path cacheFolder() {
    return ownFolderIn(Glib::get_user_cache_dir());
}

std::filesystem::path resourcesFolder() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path() / "share/lumenquill";
}

std::string safeFileName(std::string_view name) {
    // Leaves room for a suffix within the 255 bytes of a file name.
    constexpr std::size_t longest = 200;
    const auto isUnsafe = [](char c) { return c == '/' || g_ascii_iscntrl(c); };
    if (!name.empty() && name != "." && name != ".." && name.size() <= longest && std::ranges::none_of(name, isUnsafe))
        return std::string(name);
    return Glib::Checksum::compute_checksum(Glib::Checksum::CHECKSUM_SHA256, std::string(name));
}

std::string displayName(const std::filesystem::path& path) {
    return Glib::filename_display_name(path.native());
}

std::string displayBasename(const std::filesystem::path& path) {
    return Glib::filename_display_basename(path.native());
}

std::string displayStem(const std::filesystem::path& path) {
    return displayBasename(path.stem());
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
    // As a reader's file is, for a book's text is read by it too.
    return BookFile::open(file).readWhole().bytes;
}

bool replaceFile(const std::filesystem::path& file, std::string_view bytes) {
    return saved::replace(file, bytes, {.ownerOnly = true});
}

} // namespace lq
