#include "account/file_troubles.h"

#include "platform/book_file.h"

#include "shell/alert.h"
#include "shell/localization.h"

#include <glib.h>
#include <glibmm/convert.h>
#include <glibmm/main.h>
#include <glibmm/ustring.h>

#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace lq::fileTroubles {

void tell(const std::string& text) {
    g_warning("%s", text.c_str());
    static std::vector<std::string> told;
    told.push_back(text);
    if (told.size() > 1)
        return;
    Glib::signal_idle().connect_once([] {
        std::string message;
        for (const std::string& each : std::exchange(told, {}))
            message += (message.empty() ? "" : "\n\n") + each;
        LQAlert::showOK(LocalizedString("storage-file_title"), message);
    });
}

void tellSetAside(const std::string& contentsKey, const std::filesystem::path& aside) {
    tell(Glib::ustring::compose(LocalizedString("storage-settings_set_aside"), LocalizedString(contentsKey),
                                Glib::filename_display_name(aside.string())));
}

namespace {

/// The files told as unreadable in this run, which nothing writes over, with the system's reason.
std::vector<std::pair<std::filesystem::path, int>>& unreadableFiles() {
    static std::vector<std::pair<std::filesystem::path, int>> files;
    return files;
}

} // namespace

void tellUnreadable(const std::string& contents, const std::filesystem::path& file, int error) {
    unreadableFiles().emplace_back(file, error);
    tell(Glib::ustring::compose(LocalizedString("storage-file_unreadable"), contents, g_strerror(error),
                                Glib::filename_display_name(file.string())));
}

std::string whyNotSaved(const std::filesystem::path& folder) {
    if (::access(folder.c_str(), W_OK) != 0)
        return Glib::ustring::compose(LocalizedString("storage-cause_no_access"),
                                      Glib::filename_display_name(folder.string()), g_strerror(errno));
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) == 0 && disk.f_bavail == 0)
        return LocalizedString("storage-cause_full");
    // A file that could not be read is not written over, which refuses what would change it.
    const std::string inside = (folder / "").lexically_normal().string();
    for (const auto& [file, error] : unreadableFiles()) {
        if (file.lexically_normal().string().starts_with(inside))
            return Glib::ustring::compose(LocalizedString("storage-cause_unreadable"),
                                          Glib::filename_display_name(file.string()), g_strerror(error));
    }
    return LocalizedString("storage-cause_unknown");
}

std::string whyNotOpened(const std::filesystem::path& path, int error, bool isFolder) {
    if (error == 0 || error == ENOSPC)
        return whyNotSaved(isFolder ? path : path.parent_path());
    const std::string shown = Glib::filename_display_name(path.string());
    return Glib::ustring::compose(LocalizedString(isFolder ? "storage-cause_no_access" : "storage-cause_file"), shown,
                                  g_strerror(error));
}

std::string whyNotCopied(const std::filesystem::path& source, const std::filesystem::path& folder) {
    if (const BookFile file = BookFile::open(source); file.kind() == BookFile::Kind::Unopened)
        return Glib::ustring::compose(LocalizedString("storage-cause_source"),
                                      Glib::filename_display_name(source.string()), g_strerror(file.error()));
    return whyNotSaved(folder);
}

} // namespace lq::fileTroubles
