#include "providers/cloud_opds/l2l_menus.h"

#include "providers/cloud_opds/l2l_books.h"
#include "providers/cloud_opds/l2l_client.h"

#include <QJsonArray>

namespace bs::ContentProvider::Implementations::l2l {

namespace {

QString menuIdOf(const QString& id, int level) {
    return QString(R"({ "id": %1, "level": %2 })").arg(id, QString::number(level));
}

QString menuIdOf(const QJsonValue& node) {
    return menuIdOf(node["id"].toString(), static_cast<int>(node["level"].toDouble()));
}

/// The menu above the current one; empty when there is no way back.
QString parentMenuId(const QJsonArray& breadcrumbs) {
    if (breadcrumbs.size() < 2)
        return {};
    return breadcrumbs.size() == 2 ? menuIdOf("-1", 1) : menuIdOf(breadcrumbs[breadcrumbs.size() - 2]);
}

Category menuEntry(const QString& name, const QString& menuId) {
    return {name, {}, {{"dynamic_menu", "1"}, {"dynamic_menu_id", menuId}}};
}

Category browseNode(const QString& name, const QString& filter) {
    return {name, filter, {{"dynamic_menu", "1"}, {"dynamic_menu_browse", "1"}}};
}

} // namespace

Category Menus::build(const QString& menuId, const QJsonObject& level, const QStringList& ignoredCategories,
                      const QString& contentProviderId) {
    const QJsonArray categories = level["categories"].toArray();
    Category menu = categories.isEmpty() ? recordMenu(menuId, level, contentProviderId) : Category();
    for (const QJsonValue category : categories) {
        if (!ignoredCategories.contains(category["id"].toString(), Qt::CaseInsensitive))
            menu.children.append(menuEntry(category["label"].toString(), menuIdOf(category)));
    }
    if (const QString back = parentMenuId(level["breadcrumbs"].toArray()); !back.isEmpty())
        menu.setRenderInfo("dynamic_menu_back", back);
    menu.children.prepend(
        {"Search", {}, {{"type", "search_result"}, {"default_search", "1"}, {"search_result_type", "B"}}});
    return menu;
}

Category Menus::recordMenu(const QString& menuId, const QJsonObject& level, const QString& contentProviderId) {
    const QJsonArray breadcrumbs = level["breadcrumbs"].toArray();
    Category menu;
    QVector<Content::Book> books;
    for (const QJsonValue record : level["results"].toArray()) {
        const QString title = record["recordtitle"].toString();
        const QString term = record["searchterm"].toString();
        const bool isSearch = !record["searchtype"].toString().isEmpty();
        if (isSearch && !term.isEmpty()) {
            Category node = browseNode({}, term);
            node.setRenderInfo("dynamic_menu_back", breadcrumbs.isEmpty() ? QString() : menuIdOf(breadcrumbs.last()));
            searchCategories.insert(term, node);
            menu.children.append(menuEntry(title, term));
        } else if (!isSearch && !title.isEmpty() && !title.endsWith("ZIP", Qt::CaseInsensitive)) {
            const QString formatLabel = title.mid(title.lastIndexOf('-') + 2);
            books.append(makeBook(title, record["usi"].toString(), formatMimeType(formatLabel), contentProviderId));
        }
    }
    if (books.isEmpty())
        return menu;

    if (!levelsWithBooks_.contains(menuId))
        levelsWithBooks_.append(menuId);
    const QString key = QString::number(levelsWithBooks_.indexOf(menuId));
    browseBooks.insert(key, books);
    if (menu.children.isEmpty())
        return browseNode("Books", key);
    menu.children.prepend(browseNode("Books", key));
    return menu;
}

} // namespace bs::ContentProvider::Implementations::l2l
