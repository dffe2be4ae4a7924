#include "core/category.h"

#include <QJsonArray>

#include <algorithm>

namespace bs::ContentProvider {

using RenderPair = QPair<QString, QString>;

QString Category::renderInfoValue(const QString& key) const {
    const auto found = std::ranges::find(renderInfo, key, &RenderPair::first);
    return found == renderInfo.end() ? QString() : found->second;
}

void Category::setRenderInfo(const QString& key, const QString& value) {
    const auto found = std::ranges::find(renderInfo, key, &RenderPair::first);
    if (found == renderInfo.end())
        renderInfo.append({key, value});
    else
        found->second = value;
}

bool Category::accept(CategoryVisitor& visitor) {
    return visitor.visit(*this) &&
           std::ranges::all_of(children, [&](Category& child) { return child.accept(visitor); });
}

QVector<Category> Category::findByRenderInfo(const QString& key, const QString& value) {
    CategoryByRenderInfoSearchVisitor search(key, value);
    accept(search);
    return search.results;
}

bool Category::CategoryByRenderInfoSearchVisitor::visit(Category& category) {
    if (category.renderInfoValue(name_) == value_)
        results.append(category);
    return true;
}

bool Category::CategoryByRenderInfoReplaceVisitor::visit(Category& category) {
    for (Category& child : category.children) {
        if (child.renderInfoValue(name_) == value_) {
            child = *replacement_;
            return false;
        }
    }
    return true;
}

bool Category::CategoryFilterReplacer::visit(Category& category) {
    if (const QString filter = category.renderInfoValue("filter"); !filter.isEmpty())
        category.filter = filter;
    return true;
}

void readCategory(const QJsonObject& object, Category& target, bool isRoot) {
    if (object.isEmpty())
        return;
    Category category;
    category.name = object["def_name"].toString();
    category.filter = object["filter"].toString();
    for (const QJsonValue entry : object["ri"].toArray()) {
        if (const QJsonArray pair = entry.toArray(); pair.size() == 2)
            category.renderInfo.append({pair[0].toString(), pair[1].toString()});
    }
    for (const QJsonValue child : object["categories"].toArray())
        readCategory(child.toObject(), category, false);

    if (isRoot)
        target = category;
    else
        target.children.append(category);
}

} // namespace bs::ContentProvider
