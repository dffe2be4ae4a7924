/// The tree of categories in which a service offers its content: a plain value.
#pragma once

#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QVector>

namespace bs::ContentProvider {

struct Category {
    class CategoryVisitor;
    class CategoryByRenderInfoSearchVisitor;
    class CategoryByRenderInfoReplaceVisitor;
    class CategoryFilterReplacer;

    /// The value of the first pair with that name; empty when there is none.
    QString renderInfoValue(const QString& key) const;
    /// Replaces the value of the first pair with that name, or appends the pair.
    void setRenderInfo(const QString& key, const QString& value);

    /// Visits this category, then its children, depth first. False when a visit ended the walk.
    bool accept(CategoryVisitor& visitor);
    /// Copies of the categories, this one included, whose render info holds the pair.
    QVector<Category> findByRenderInfo(const QString& key, const QString& value);

    QString name;
    /// The service's selector for this category.
    QString filter;
    /// Pairs through which the provider list steers the engine and the host.
    QVector<QPair<QString, QString>> renderInfo;
    QVector<Category> children;
    int type = 0;
};

class Category::CategoryVisitor {
public:
    virtual ~CategoryVisitor() = default;
    /// False ends the walk.
    virtual bool visit(Category& category) = 0;
};

class Category::CategoryByRenderInfoSearchVisitor : public CategoryVisitor {
public:
    CategoryByRenderInfoSearchVisitor(QString name, QString value) : name_(std::move(name)), value_(std::move(value)) {}
    bool visit(Category& category) override;

    QVector<Category> results;

private:
    QString name_;
    QString value_;
};

/// Replaces the first sub-category that holds the pair. The replacement must outlive the walk.
class Category::CategoryByRenderInfoReplaceVisitor : public CategoryVisitor {
public:
    CategoryByRenderInfoReplaceVisitor(QString name, QString value, const Category* replacement)
        : name_(std::move(name)), value_(std::move(value)), replacement_(replacement) {}
    bool visit(Category& category) override;

private:
    QString name_;
    QString value_;
    const Category* replacement_;
};

/// Lets the render info "filter" stand in for a category's own filter.
class Category::CategoryFilterReplacer : public CategoryVisitor {
public:
    bool visit(Category& category) override;
};

/// Reads a category from its JSON form into `target`, or as a further child of it. An empty object gives nothing.
void readCategory(const QJsonObject& object, Category& target, bool isRoot);

} // namespace bs::ContentProvider
