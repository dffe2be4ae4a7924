#include "providers/dodp/protocol/request_writer.h"

#include "providers/dodp/protocol/namespaces.h"
#include "providers/dodp/protocol/xml_tree.h"

namespace bs::dodp::dodpXmlRequestWriter {

namespace {

using xml::XML_Element;

constexpr char xmlNamespace[] = "http://www.w3.org/XML/1998/namespace";

XML_Element container(const QString& name, std::vector<XML_Element> children, const QString& namespaceUri = {}) {
    return {.name = name, .children = std::move(children), .namespaceUri = namespaceUri};
}

XML_Element flag(const QString& name, bool value) {
    return {name, value ? "true" : "false"};
}

QByteArray envelope(const QString& operation, std::vector<XML_Element> arguments) {
    XML_Element body = container("Body", {container(operation, std::move(arguments), daisyNamespace)}, soapNamespace);
    body.namespaceDeclarations = {{"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
                                  {"xsd", "http://www.w3.org/2001/XMLSchema"}};
    return xml::XML_Document{container("Envelope", {std::move(body)}, soapNamespace)}.toString();
}

XML_Element configOf(const ReadingSystemAttributes& attributes) {
    XML_Element formats{"supportedContentFormats"};
    for (const QString& format : attributes.supportedContentFormats)
        formats.children.push_back({"contentFormat", format});
    XML_Element mimeTypes{"supportedMimeTypes"};
    for (const auto& [type, language] : attributes.supportedMimeTypes)
        mimeTypes.children.push_back(
            {.name = "mimeType", .attributes = {{"type", type}, {"lang", language, xmlNamespace}}});
    XML_Element inputTypes{"supportedInputTypes"};
    for (const QString& type : attributes.supportedInputTypes)
        inputTypes.children.push_back({.name = "input", .attributes = {{"type", type}}});

    return container("config", {flag("supportsMultipleSelections", attributes.supportsMultipleSelections),
                                {"preferredUILanguage", attributes.preferredUILanguage},
                                formats,
                                // The protocol requires the list even when the reading system supports no protection.
                                {"supportedContentProtectionFormats"},
                                mimeTypes,
                                inputTypes,
                                flag("requiresAudioLabels", attributes.requiresAudioLabels)});
}

} // namespace

QByteArray logOn(const QString& userName, const QString& password) {
    return envelope("logOn", {{.name = "username", .value = userName, .namespaceUri = daisyNamespace},
                              {.name = "password", .value = password, .namespaceUri = daisyNamespace}});
}

QByteArray setReadingSystemAttributes(const ReadingSystemAttributes& attributes) {
    const XML_Element system = container("readingSystemAttributes", {{"manufacturer", attributes.manufacturer},
                                                                     {"model", attributes.model},
                                                                     {"serialNumber", attributes.serialNumber},
                                                                     {"version", attributes.version},
                                                                     configOf(attributes)});
    return envelope("setReadingSystemAttributes", {system});
}

QByteArray getContentList(const QString& listId, ItemRange range) {
    return envelope(
        "getContentList",
        {{"id", listId}, {"firstItem", QString::number(range.first)}, {"lastItem", QString::number(range.last)}});
}

QByteArray getQuestions(const UserResponses& responses) {
    XML_Element list{"userResponses"};
    for (auto entry = responses.begin(); entry != responses.end(); ++entry) {
        XML_Element response{.name = "userResponse", .attributes = {{"questionID", entry.key()}}};
        if (!entry.value().isEmpty())
            response.attributes.push_back({"value", entry.value()});
        list.children.push_back(std::move(response));
    }
    return envelope("getQuestions", {list});
}

QByteArray withoutArguments(const QString& operation) {
    return envelope(operation, {});
}

QByteArray withContentId(const QString& operation, const QString& contentId) {
    return envelope(operation, {XML_Element{"contentID", contentId}});
}

} // namespace bs::dodp::dodpXmlRequestWriter
