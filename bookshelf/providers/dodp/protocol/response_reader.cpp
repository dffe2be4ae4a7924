#include "providers/dodp/protocol/response_reader.h"

#include "providers/dodp/protocol/namespaces.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace bs::dodp::dodpXmlResponseReader {

namespace {

using xml::XML_Element;

constexpr char noResponse[] = "No Response";

constexpr std::pair<const char*, FaultKind> faultNames[] = {{"internalServerError", InternalServerError},
                                                            {"noActiveSession", NoActiveSession},
                                                            {"operationNotSupported", OperationNotSupported},
                                                            {"invalidOperation", InvalidOperation},
                                                            {"invalidParameter", InvalidParameter}};

FaultKind kindOfDetail(const XML_Element& detail) {
    for (const XML_Element& child : detail.children) {
        for (const auto& [name, kind] : faultNames) {
            if (child.name.contains(QLatin1String(name), Qt::CaseInsensitive))
                return kind;
        }
    }
    return OtherFault;
}

bool isSoap(const XML_Element& element, const char* localName) {
    return element.name == QLatin1String(localName) && element.namespaceUri == QLatin1String(soapNamespace);
}

/// The elements of a SOAP 1.1 envelope's body; null when the document is no such envelope.
const std::vector<XML_Element>* bodyOf(const xml::XML_Document& reply) {
    if (reply.isEmpty() || !isSoap(reply.root, "Envelope"))
        return nullptr;
    const auto body =
        std::ranges::find_if(reply.root.children, [](const XML_Element& child) { return isSoap(child, "Body"); });
    return body == reply.root.children.end() || body->children.empty() ? nullptr : &body->children;
}

Outcome readFault(const xml::XML_Document& reply) {
    // Every answer of the service, and each of its faults, comes in a SOAP 1.1 envelope whose body holds the answer of
    // a DAISY Online operation or a fault. A document of any other kind, such as a web page, a notice of a network or
    // a proxy, a SOAP 1.2 envelope or an answer of another protocol's, stood in for it and says nothing of the request.
    const std::vector<XML_Element>* body = bodyOf(reply);
    if (!body)
        return {OtherFault, noResponse, true};
    const auto isFault = [](const XML_Element& element) { return isSoap(element, "Fault"); };
    const auto faults = std::ranges::count_if(*body, isFault);
    if (faults == 0)
        return body->front().namespaceUri == QLatin1String(daisyNamespace) ? Outcome{}
                                                                           : Outcome{OtherFault, noResponse, true};
    Outcome outcome{OtherFault};
    if (faults > 1)
        return outcome;
    const XML_Element& fault = *std::ranges::find_if(*body, isFault);
    QString code;
    for (const XML_Element& child : fault.children) {
        // The detail counts only in its proper place, at the end.
        outcome.error = child.isNamedIgnoringCase("detail") ? kindOfDetail(child) : OtherFault;
        if (child.isNamedIgnoringCase("faultstring"))
            outcome.errorText += child.value;
        if (child.isNamedIgnoringCase("faultcode"))
            code = child.value.trimmed();
    }
    // SOAP 1.1 asks every fault for a text, but a service that leaves it out still names the fault by its code.
    if (outcome.errorText.trimmed().isEmpty() && !code.isEmpty())
        outcome.errorText = QString("The library reported the fault \"%1\".").arg(code);
    return outcome;
}

/// Hands the root of a reply that is no fault to `readValue`.
template <class Read>
auto readAnswer(const QString& reply, Read readValue) {
    const auto document = xml::XML_Document::parse(reply);
    DOResponse<decltype(readValue(document.root))> answer{readFault(document)};
    if (!answer.failed())
        answer.value = readValue(document.root);
    return answer;
}

bool isTrue(const QString& text) {
    const QString word = text.trimmed().toLower();
    return !word.isEmpty() && word != "0" && word != "false";
}

void copyLeaves(const XML_Element& from, const std::function<qts::SettingsGroup*()>& target) {
    for (const XML_Element& child : from.children) {
        if (child.children.empty())
            target()->setValue(child.name, child.value);
    }
}

QSharedPointer<qts::SettingsGroup> readServiceAttributes(const XML_Element& root) {
    const XML_Element* attributes = root.findFirst("serviceAttributes");
    if (!attributes)
        return {};
    const auto settings = QSharedPointer<qts::SettingsGroup>::create();
    copyLeaves(*attributes, [&] { return settings.data(); });
    for (const XML_Element& section : attributes->children) {
        for (const XML_Element& entry : section.children)
            copyLeaves(entry, [&] { return settings->getGroup(section.name); });
    }
    return settings;
}

contentList readContentList(const XML_Element& root) {
    contentList list;
    const XML_Element* element = root.findFirst("contentList");
    if (!element)
        return list;
    list.totalItems = element->attributeValue("totalItems").toInt();
    list.firstItem = element->attributeValue("firstItem").toInt();
    list.lastItem = element->attributeValue("lastItem").toInt();
    list.id = element->attributeValue("id");
    if (list.totalItems <= 0)
        return list;
    for (const XML_Element& item : element->children) {
        if (item.name == "label")
            continue;
        Content::Book book;
        book.localId = item.attributeValue("id");
        book.edition = book.localId;
        book.title = item.findFirstText("text");
        list.items.append(std::move(book));
    }
    return list;
}

void storeField(const XML_Element& field, contentMetadata& metadata) {
    using Record = contentMetadata;
    static const QHash<QString, QString Record::*> texts = {{"title", &Record::title},
                                                            {"identifier", &Record::identifier},
                                                            {"publisher", &Record::publisher},
                                                            {"format", &Record::format},
                                                            {"date", &Record::date},
                                                            {"source", &Record::source},
                                                            {"size", &Record::size}};
    static const QHash<QString, QStringList Record::*> lists = {
        {"type", &Record::type},         {"subject", &Record::subject},   {"rights", &Record::rights},
        {"relation", &Record::relation}, {"language", &Record::language}, {"description", &Record::description},
        {"creator", &Record::creator},   {"coverage", &Record::coverage}, {"contributor", &Record::contributor},
        {"narrator", &Record::narrator}};

    if (field.value.isEmpty())
        return;
    if (const auto text = texts.value(field.name))
        metadata.*text = field.value;
    else if (const auto list = lists.value(field.name))
        (metadata.*list).append(field.value);
}

/// An entry is a field itself, or wraps one field of each name.
void readMetadataEntry(const XML_Element& entry, contentMetadata& metadata) {
    QSet<QString> seen;
    entry.walkBackwards([&](const XML_Element& field) {
        if (!seen.contains(field.name))
            storeField(field, metadata);
        seen.insert(field.name);
        return true;
    });
    if (entry.isNamedIgnoringCase("meta"))
        metadata.meta.append({entry.attributeValue("name"), entry.attributeValue("content")});
}

QString sampleIdOf(const XML_Element& sample) {
    for (const xml::XML_Attribute& attribute : sample.attributes) {
        if (attribute.name.compare("id", Qt::CaseInsensitive) == 0)
            return attribute.value;
    }
    return {};
}

contentMetadata readMetadata(const XML_Element& root) {
    contentMetadata metadata;
    const XML_Element* element = root.findFirst("contentMetadata");
    if (!element)
        return metadata;
    metadata.requiresReturn = isTrue(element->attributeValue("requiresReturn"));
    metadata.category = element->attributeValue("category");
    if (const XML_Element* sample = root.findFirst("sample"))
        metadata.sampleId = sampleIdOf(*sample);
    if (const XML_Element* entries = root.findFirst("metadata")) {
        for (const XML_Element& entry : entries->children)
            readMetadataEntry(entry, metadata);
    }
    return metadata;
}

resource readResource(const XML_Element& element) {
    resource file{element.attributeValue("uri"),
                  {},
                  element.attributeValue("size").toLongLong(),
                  element.attributeValue("localURI"),
                  element.attributeValue("lastModifiedDate")};
    for (const xml::XML_Attribute& attribute : element.attributes) {
        if (attribute.name == "mimeType" || attribute.name == "mimetype")
            file.mimeType = attribute.value;
    }
    return file;
}

contentResources readResources(const XML_Element& root) {
    contentResources list;
    if (const XML_Element* element = root.findFirst("resources")) {
        list.returnBy = element->attributeValue("returnBy");
        for (const XML_Element& child : element->children)
            list.resources.append(readResource(child));
    }
    return list;
}

} // namespace

Bool readBool(const QString& reply, const QString& operation) {
    const auto document = xml::XML_Document::parse(reply);
    Bool answer{readFault(document)};
    if (answer.failed())
        return answer;
    // An envelope that holds neither a fault nor the answer to the operation says neither yes nor no.
    const XML_Element* result = document.root.findFirst(operation + "Result");
    if (!result)
        return {{OtherFault, noResponse, true}};
    answer.value = isTrue(result->value);
    return answer;
}

ServiceAttributes getServiceAttributes(const QString& reply) {
    ServiceAttributes answer = readAnswer(reply, readServiceAttributes);
    if (!answer.value)
        answer.value = QSharedPointer<qts::SettingsGroup>::create();
    return answer;
}

ContentList getContentList(const QString& reply) {
    return readAnswer(reply, readContentList);
}

Metadata getContentMetadata(const QString& reply) {
    return readAnswer(reply, readMetadata);
}

ContentResources getContentResources(const QString& reply) {
    ContentResources answer = readAnswer(reply, readResources);
    if (reply.isEmpty())
        answer.errorText.clear();
    return answer;
}

Question getQuestions(const QString& reply) {
    const Question answer = readAnswer(reply, readQuestion);
    return answer.failed() || answer.value ? answer : Question{{OtherFault, noResponse}};
}

} // namespace bs::dodp::dodpXmlResponseReader
