/// Where the reader stands in the folders of a drive, and the dynamic menus that lead through them. A member of a drive
/// provider.
#pragma once

#include "core/category.h"

#include <QStringList>

namespace bs::ContentProvider::Implementations {

/// One folder's menu, as it was when it was asked for. A folder is named by a menu id: "root", or its id, "¤" and its
/// name.
struct FolderMenu {
    QString folderId() const;
    bool isRoot() const { return menuId == "root"; }

    /// The menu with its way back, but no entries yet.
    Category emptyMenu() const;
    Category viewFilesEntry() const;
    static Category folderEntry(const QString& id, const QString& name);

    QString menuId;
    QString previousMenuId;
};

class FolderTrail {
public:
    /// Goes to a menu id; also takes "back", and "default" or "classes" for the root.
    FolderMenu open(const QString& menuId);
    /// The id of the folder whose files a search filter asks for. "back" then returns to that folder's menu.
    QString viewFiles(const QString& categoryFilter);

private:
    QString top() const { return stack_.isEmpty() ? "root" : stack_.last(); }

    QString current_ = "root";
    QStringList stack_;
};

} // namespace bs::ContentProvider::Implementations
