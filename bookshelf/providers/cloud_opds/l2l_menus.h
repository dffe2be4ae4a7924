/// Turns the levels of the L2L catalogue into dynamic menus, and remembers what their entries stand for. A member of
/// the provider, emptied when the reader signs out.
#pragma once

#include "core/provider_types.h"

#include <QHash>

namespace bs::ContentProvider::Implementations::l2l {

class Menus {
public:
    /// The menu of one "browse_categories" answer. `menuId` is what was asked for: a level that is shown again takes
    /// the place of its earlier books.
    Category build(const QString& menuId, const QJsonObject& level, const QStringList& ignoredCategories,
                   const QString& contentProviderId);

    /// The books of a level, under the filter of its "Books" entry.
    QHash<QString, QVector<Content::Book>> browseBooks;
    /// For entries that stand for a search: the node that runs it, under its term.
    QHash<QString, Category> searchCategories;

private:
    Category recordMenu(const QString& menuId, const QJsonObject& level, const QString& contentProviderId);

    /// A level's place in this list is the key of its books.
    QStringList levelsWithBooks_;
};

} // namespace bs::ContentProvider::Implementations::l2l
