#include "providers/cloud_opds/folder_menu.h"

#include "providers/cloud_opds/token_provider.h"

namespace bs::ContentProvider::Implementations {

namespace {

constexpr QChar separator = u'¤';
constexpr QLatin1String filesPrefix("cat_files", 9);

} // namespace

QString FolderMenu::folderId() const {
    return menuId.section(separator, 0, 0);
}

Category FolderMenu::emptyMenu() const {
    if (isRoot())
        return {};
    const QString name = menuId.contains(separator) ? menuId.section(separator, 1) : "root";
    return {name, previousMenuId, {{"dynamic_menu", "1"}, {"dynamic_menu_back", "back"}}};
}

Category FolderMenu::viewFilesEntry() const {
    return bookListCategory("View files", filesPrefix + menuId);
}

Category FolderMenu::folderEntry(const QString& id, const QString& name) {
    Category entry = bookListCategory(name, id);
    entry.setRenderInfo("dynamic_menu", "1");
    entry.setRenderInfo("dynamic_menu_id", id + separator + name);
    return entry;
}

FolderMenu FolderTrail::open(const QString& menuId) {
    if (menuId == "back") {
        current_ = stack_.isEmpty() ? "root" : stack_.takeLast();
    } else {
        stack_.append(current_);
        current_ = menuId == "default" || menuId == "classes" ? "root" : menuId;
    }
    return {current_, top()};
}

QString FolderTrail::viewFiles(const QString& categoryFilter) {
    if (!categoryFilter.startsWith(filesPrefix, Qt::CaseInsensitive))
        return "root";
    const QString menuId = categoryFilter.mid(filesPrefix.size());
    if (top() != menuId)
        stack_.append(menuId);
    return menuId.contains(separator) ? menuId.section(separator, 0, 0) : "root";
}

} // namespace bs::ContentProvider::Implementations
