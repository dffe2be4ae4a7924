#include "app/support/stored_bookmarks.h"

#include "support/folders.h"

#include <glib.h>
#include <picojson.h>

namespace test {

std::vector<std::string> storedBookmarks(const std::filesystem::path& data) {
    std::vector<std::string> ids;
    for (const auto& file : std::filesystem::recursive_directory_iterator(data)) {
        // Beside each file lies the one that it replaced.
        if (!file.path().filename().string().starts_with("bm_") || file.path().extension() != ".json")
            continue;
        picojson::value stored;
        picojson::parse(stored, readFile(file.path()));
        for (const auto& [id, bookmark] : stored.get("bookmarks").get<picojson::object>())
            if (!bookmark.get("deleted").evaluate_as_boolean())
                ids.push_back(id);
    }
    return ids;
}

std::filesystem::path programData() {
    return std::filesystem::path(g_get_home_dir()) / ".local/share/lumenquill";
}

} // namespace test
