#include "platform/configuration.h"

#include "platform/folders.h"

#include <filesystem>
#include <glibmm/keyfile.h>
#include <glibmm/miscutils.h>

namespace lq {
namespace {

using Groups = std::map<std::string, std::map<std::string, std::string>>;

void addValuesOf(const std::filesystem::path& folder, Groups& groups) {
    const std::filesystem::path path = folder / "lumenquill/lumenquill.conf";
    if (std::error_code error; !exists(path, error))
        return;
    try {
        Glib::KeyFile file;
        file.load_from_file(path);
        for (const Glib::ustring& group : file.get_groups()) {
            for (const Glib::ustring& key : file.get_keys(group))
                groups[group].emplace(key, file.get_value(group, key));
        }
    } catch (const Glib::Error&) {
        // The error's own text quotes the faulty line, which may hold a key.
        g_warning("%s cannot be read, and is ignored", path.c_str());
    }
}

/// The reader's own file comes before the system's, and the program's defaults come last.
Groups loadGroups() {
    Groups groups;
    addValuesOf(Glib::get_user_config_dir(), groups);
    for (const std::string& folder : Glib::get_system_config_dirs())
        addValuesOf(folder, groups);
    addValuesOf(resourcesFolder().parent_path(), groups);
    return groups;
}

} // namespace

const std::map<std::string, std::string>& configuredGroup(const std::string& group) {
    static const Groups groups = loadGroups();
    static const Groups::mapped_type none;
    const auto found = groups.find(group);
    return found == groups.end() ? none : found->second;
}

std::string configuredValue(const std::string& group, const std::string& key) {
    const auto& values = configuredGroup(group);
    const auto found = values.find(key);
    return found == values.end() ? "" : found->second;
}

} // namespace lq
