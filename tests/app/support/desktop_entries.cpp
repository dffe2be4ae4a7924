#include "app/support/desktop_entries.h"

#include "app/support/running_app.h"
#include "support/folders.h"

#include <gio/gio.h>

#include <map>
#include <sstream>

namespace test {

DesktopEntries::DesktopEntries() : home_(std::getenv("HOME")), entries_(home_ / ".local/share/applications") {
    std::filesystem::create_directories(entries_);
}

void DesktopEntries::add(const std::string& id, const std::string& name, const std::string& mimeType,
                         const std::filesystem::path& program) const {
    writeFile(entries_ / (id + ".desktop"), "[Desktop Entry]\nType=Application\nName=" + name +
                                                "\nExec=" + program.string() + " %u\nMimeType=" + mimeType + ";\n");
    index();
}

void DesktopEntries::install(const std::filesystem::path& entry, const std::filesystem::path& program) const {
    std::string text = readFile(entry);
    const std::size_t command = text.find("\nExec=") + std::string_view("\nExec=").size();
    text.replace(command, text.find(' ', command) - command, program.string());
    writeFile(entries_ / entry.filename(), text);
    index();
}

void DesktopEntries::addMimeTypes(const std::filesystem::path& definitions) const {
    const std::filesystem::path database = home_ / ".local/share/mime";
    writeFile(database / "packages" / definitions.filename(), readFile(definitions));
    outputOf({"update-mime-database", database.string()});
}

void DesktopEntries::remove(const std::string& id) const {
    std::filesystem::remove(entries_ / (id + ".desktop"));
    index();
}

void DesktopEntries::index() const {
    std::map<std::string, std::string> byType;
    for (const auto& file : std::filesystem::directory_iterator(entries_)) {
        if (file.path().extension() != ".desktop")
            continue;
        const std::string entry = readFile(file.path());
        const std::size_t types = entry.find("MimeType=") + std::string_view("MimeType=").size();
        std::stringstream list(entry.substr(types, entry.find('\n', types) - types));
        for (std::string type; std::getline(list, type, ';');)
            byType[type] += file.path().filename().string() + ';';
    }
    std::string index = "[MIME Cache]\n";
    for (const auto& [type, ids] : byType)
        index += type + '=' + ids + '\n';
    writeFile(entries_ / "mimeinfo.cache", index);
}

void DesktopEntries::makeDefault(const std::string& id, const std::string& mimeType) const {
    const std::filesystem::path list = home_ / ".config/mimeapps.list";
    const std::string before = std::filesystem::exists(list) ? readFile(list) : "[Default Applications]\n";
    writeFile(list, before + mimeType + '=' + id + ".desktop\n");
}

std::string DesktopEntries::defaultFor(const std::string& mimeType) {
    GAppInfo* application = g_app_info_get_default_for_type(mimeType.c_str(), false);
    const std::string id = application ? g_app_info_get_id(application) : "";
    if (application)
        g_object_unref(application);
    return id;
}

std::filesystem::path DesktopEntries::viewer() const {
    const std::filesystem::path file = home_ / "viewer";
    writeFile(file, "#!/bin/sh\nprintf '%s' \"$1\" > \"$HOME/opened\"\n");
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    return file;
}

std::string DesktopEntries::opened() const {
    return std::filesystem::exists(home_ / "opened") ? readFile(home_ / "opened") : "";
}

} // namespace test
