#include "providers/dodp/protocol/xml_tree.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace bs::dodp::xml {

namespace {

/// Hands out one shared copy of each name, since an answer repeats a few names over and over.
class Names {
public:
    QString operator()(QStringRef name) {
        if (name.isEmpty())
            return {};
        const QString copy = name.toString();
        return *known_.insert(copy);
    }

private:
    QSet<QString> known_;
};

XML_Element elementAt(const QXmlStreamReader& reader, Names& names) {
    XML_Element element{.name = names(reader.name()), .namespaceUri = names(reader.namespaceUri())};
    const QXmlStreamAttributes attributes = reader.attributes();
    element.attributes.reserve(attributes.size());
    for (const QXmlStreamAttribute& attribute : attributes)
        element.attributes.push_back(
            {names(attribute.name()), attribute.value().toString(), names(attribute.namespaceUri())});
    return element;
}

QString untilNul(const QString& text) {
    return text.section(QChar::Null, 0, 0);
}

void writeElement(QXmlStreamWriter& writer, const XML_Element& element) {
    const QString text = untilNul(element.value);
    const bool isEmpty = element.children.empty() && text.isEmpty();
    if (isEmpty) {
        writer.writeEmptyElement(element.namespaceUri, element.name);
    } else {
        writer.writeStartElement(element.namespaceUri, element.name);
        if (!element.namespaceUri.isEmpty())
            writer.writeDefaultNamespace(element.namespaceUri);
    }
    for (const XML_Attribute& attribute : element.attributes)
        writer.writeAttribute(attribute.namespaceUri, attribute.name, untilNul(attribute.value));
    for (const XML_Namespace& declaration : element.namespaceDeclarations)
        writer.writeNamespace(declaration.uri, declaration.prefix);
    writer.writeCharacters(text);
    for (const XML_Element& child : element.children)
        writeElement(writer, child);
    if (!isEmpty)
        writer.writeEndElement();
}

} // namespace

void XML_Element::walkBackwards(const std::function<bool(const XML_Element&)>& visit) const {
    std::vector<const XML_Element*> waiting{this};
    while (!waiting.empty()) {
        const XML_Element* element = waiting.back();
        waiting.pop_back();
        if (!visit(*element))
            return;
        for (const XML_Element& child : element->children)
            waiting.push_back(&child);
    }
}

const XML_Element* XML_Element::findFirst(const QString& localName) const {
    const XML_Element* found = nullptr;
    walkBackwards([&](const XML_Element& element) {
        if (element.name == localName)
            found = &element;
        return !found;
    });
    return found;
}

QString XML_Element::findFirstText(const QString& localName) const {
    const XML_Element* found = findFirst(localName);
    return found ? found->value : QString();
}

std::vector<const XML_Element*> XML_Element::findAll(const QString& localName) const {
    std::vector<const XML_Element*> found;
    std::vector<const XML_Element*> queue{this};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        for (const XML_Element& child : queue[next]->children) {
            if (child.name == localName)
                found.push_back(&child);
            queue.push_back(&child);
        }
    }
    return found;
}

QString XML_Element::attributeValue(const QString& localName) const {
    const auto found = std::ranges::find(attributes, localName, &XML_Attribute::name);
    return found == attributes.end() ? QString() : found->value;
}

bool XML_Element::isNamedIgnoringCase(const QString& localName) const {
    return name.compare(localName, Qt::CaseInsensitive) == 0;
}

XML_Document XML_Document::parse(const QString& text) {
    // Only the innermost open element gains children, so the pointers to the open ones stay good.
    XML_Element top;
    std::vector<XML_Element*> open{&top};
    bool afterChild = false;
    Names names;

    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (open.size() > maxDepth)
                return {};
            open.push_back(&open.back()->children.emplace_back(elementAt(reader, names)));
            afterChild = false;
            break;
        case QXmlStreamReader::EndElement:
            open.pop_back();
            afterChild = true;
            break;
        case QXmlStreamReader::Characters:
            if (std::exchange(afterChild, false))
                open.back()->value.clear();
            open.back()->value += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || top.children.empty())
        return {};
    return {std::move(top.children.front())};
}

QByteArray XML_Document::toString() const {
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartElement(root.namespaceUri, root.name);
    for (const XML_Element& child : root.children)
        writeElement(writer, child);
    writer.writeEndDocument();
    return bytes;
}

} // namespace bs::dodp::xml
