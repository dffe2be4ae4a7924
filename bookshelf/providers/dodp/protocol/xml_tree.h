/// The small XML tree in which requests are built and replies are read: plain values, searched by local name alone.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace bs::dodp::xml {

struct XML_Namespace {
    QString prefix;
    QString uri;
};

struct XML_Attribute {
    QString name;
    QString value;
    QString namespaceUri = {};
};

/// The pointers that the searches give are good until the tree changes.
struct XML_Element {
    /// Visits this element, then each child's whole subtree from the last child to the first, until `visit` is false.
    void walkBackwards(const std::function<bool(const XML_Element&)>& visit) const;

    /// The first match of `walkBackwards`: an ancestor before its descendants, and of several siblings the last.
    const XML_Element* findFirst(const QString& localName) const;
    /// Empty when there is no such element.
    QString findFirstText(const QString& localName) const;
    /// The matching descendants, breadth first.
    std::vector<const XML_Element*> findAll(const QString& localName) const;

    /// Empty when there is no such attribute.
    QString attributeValue(const QString& localName) const;
    bool isNamedIgnoringCase(const QString& localName) const;

    QString name = {};
    /// The text; where child elements divide it, its last stretch.
    QString value = {};
    std::vector<XML_Attribute> attributes = {};
    std::vector<XML_Element> children = {};
    QString namespaceUri = {};
    /// Only written; reading has no use for them.
    std::vector<XML_Namespace> namespaceDeclarations = {};
};

struct XML_Document {
    /// Deeper nesting counts as malformed, which bounds every recursion over a tree.
    static constexpr std::size_t maxDepth = 256;

    /// Text that is not well-formed gives a document whose root has no name.
    static XML_Document parse(const QString& text);

    bool isEmpty() const { return root.name.isEmpty(); }
    /// UTF-8 without a declaration or indentation, and one line feed at the end.
    QByteArray toString() const;

    XML_Element root;
};

} // namespace bs::dodp::xml
