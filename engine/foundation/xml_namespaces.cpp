#include "foundation/xml_namespaces.h"

#include <algorithm>

namespace ust::XML {

struct NamespaceScopes::Vocabulary {
    std::string_view uri;
    std::string_view prefix;
    /// Its elements make up a kind of file of their own, which books write without a prefix.
    bool elementsBare;
};

namespace {

constexpr NamespaceScopes::Vocabulary vocabularies[] = {
    // Packages, containers, navigation and synchronisation files, and the text of books.
    {"http://www.idpf.org/2007/opf", "opf", true},
    {"http://openebook.org/namespaces/oeb-package/1.0/", "oebpackage", true},
    {"urn:oasis:names:tc:opendocument:xmlns:container", "container", true},
    {"http://www.daisy.org/z3986/2005/ncx/", "ncx", true},
    {"http://www.daisy.org/z3986/2005/dtbook/", "dtbook", true},
    {"http://www.w3.org/1999/xhtml", "html", true},
    {"http://www.w3.org/ns/SMIL", "smil", true},
    {"http://www.w3.org/2001/SMIL20/", "smil", true},
    {"http://www.w3.org/2001/SMIL20/Language", "smil", true},
    {"http://www.w3.org/1998/Math/MathML", "m", true},
    {"http://www.w3.org/2000/svg", "svg", true},
    // What those files borrow.
    {"http://purl.org/dc/elements/1.1/", "dc", false},
    {"http://purl.org/dc/terms/", "dcterms", false},
    {"http://www.idpf.org/2007/ops", "epub", false},
    {"http://www.w3.org/1999/xlink", "xlink", false},
    {"http://www.w3.org/2001/10/synthesis", "ssml", false},
    // Word documents, whose readers match the prefixes that the standard uses.
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w", false},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r", false},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "a", false},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "wp", false},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006", "mc", false},
    {"http://schemas.openxmlformats.org/officeDocument/2006/math", "m", false},
    {"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", "cp", false},
    {"http://schemas.openxmlformats.org/package/2006/relationships", "rel", true},
    {"http://schemas.openxmlformats.org/package/2006/content-types", "ct", true},
};

constexpr std::string_view declaration = "xmlns";

const NamespaceScopes::Vocabulary* vocabularyOf(std::string_view uri) {
    const auto found = std::ranges::find(vocabularies, uri, &NamespaceScopes::Vocabulary::uri);
    return found == std::end(vocabularies) ? nullptr : found;
}

} // namespace

void NamespaceScopes::enter(const AttributeList& attributes) {
    scopes_.push_back(bindings_.size());
    for (const auto& [name, value] : attributes) {
        if (name == declaration)
            bindings_.push_back({"", vocabularyOf(value)});
        else if (name.starts_with(declaration) && name[declaration.size()] == ':')
            bindings_.push_back({name.substr(declaration.size() + 1), vocabularyOf(value)});
    }
}

void NamespaceScopes::leave() {
    if (scopes_.empty())
        return;
    bindings_.resize(scopes_.back());
    scopes_.pop_back();
}

std::string_view NamespaceScopes::elementName(std::string_view written, std::string& spelt) const {
    return respelt(written, true, spelt);
}

void NamespaceScopes::respellAttributes(AttributeList& attributes) const {
    if (bindings_.empty())
        return;
    for (auto& [name, value] : attributes) {
        std::string spelt;
        respelt(name, false, spelt);
        if (!spelt.empty())
            name = std::move(spelt);
    }
}

std::string_view NamespaceScopes::respelt(std::string_view written, bool isElement, std::string& spelt) const {
    const std::size_t colon = written.find(':');
    // An attribute without a prefix is in no namespace, whatever the default.
    if (bindings_.empty() || (!isElement && colon == std::string_view::npos))
        return written;
    const std::string_view prefix = colon == std::string_view::npos ? "" : written.substr(0, colon);
    const auto binding = std::ranges::find(bindings_.rbegin(), bindings_.rend(), prefix, &Binding::prefix);
    if (binding == bindings_.rend() || !binding->vocabulary)
        return written;
    const std::string_view wanted =
        isElement && binding->vocabulary->elementsBare ? std::string_view() : binding->vocabulary->prefix;
    if (wanted == prefix)
        return written;
    spelt.assign(wanted);
    if (!wanted.empty())
        spelt += ':';
    spelt += written.substr(colon == std::string_view::npos ? 0 : colon + 1);
    return spelt;
}

} // namespace ust::XML
