#include "loaders/opf.h"

#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/xml_parser.h"
#include "loaders/element_stack.h"

namespace ust::opf {

namespace {

bool isDublinCore(std::string_view name) {
    return name.size() > 3 && name.starts_with("dc:");
}

struct PackageReader {
    Document& document;
    std::string folder;
    std::vector<std::string> spine;
    bool namesContents = false;
    std::string value;

    void onStart(std::string_view name, const XML::AttributeList& attributes) {
        if (name == "item")
            addItem(attributes);
        else if (name == "itemref" && attributes.getAttribute("idref"))
            addToSpine(attributes["idref"]);
        else if (isDublinCore(name))
            value.clear();
        else if (name == "meta" && !attributes["name"].empty() && !attributes["content"].empty())
            document.meta.emplace_back(toLower(attributes["name"]), collapsed(attributes["content"]));
    }

    void onEnd(std::string_view name) {
        if (isDublinCore(name))
            document.meta.emplace_back(name, collapsed(value));
    }

    /// A value as a book's metadata means it: runs of spaces and line breaks inside are one space.
    static std::string collapsed(std::string text) {
        normalizeWhitespace(text, true);
        return text;
    }

    void onCharacters(std::string_view text) { value += text; }

    /// The contents, which the reader has as a list of their own, are no page of the book, unless they are all of it.
    void addToSpine(std::string idref) {
        if (idref != "nav")
            spine.push_back(std::move(idref));
        else
            namesContents = true;
    }

    std::vector<std::string>& pages() {
        if (spine.empty() && namesContents)
            spine.emplace_back("nav");
        return spine;
    }

    void addItem(const XML::AttributeList& attributes) {
        if (!attributes.getAttribute("media-type") || !attributes.getAttribute("href") ||
            !attributes.getAttribute("id"))
            return;
        document.manifest.append({
            .id = attributes["id"],
            .href = attributes["href"],
            .properties = attributes["properties"],
            .mediaType = attributes["media-type"],
            .mediaOverlay = attributes["media-overlay"],
            .guid = document.resourceManager.makeUriGUID(folder + attributes["href"]),
            .fallback = attributes["fallback"],
        });
    }
};

} // namespace

std::optional<std::vector<const ManifestItem*>> parse(Document& document, const std::string& packagePath) {
    PackageReader reader{document, getParentDirectory(packagePath)};
    const XML::Parsed parsed =
        XML::parseStream(document.resourceManager.loadResource(packagePath), XML::handlersOf(reader));
    if (parsed == XML::Parsed::Unreadable) {
        ustLog(LogLevel::Error, "loadOpf", "Could not parse OPF file: %s", packagePath.c_str());
        setLoadError(LoadError::PackageBroken);
        return std::nullopt;
    }
    if (parsed == XML::Parsed::Cut)
        reportDamagedPart(packagePath, LoadError::PackageBroken);
    std::vector<const ManifestItem*> spine;
    for (const std::string& id : reader.pages()) {
        if (const ManifestItem* item = document.manifest.findById(id))
            spine.push_back(item);
        else
            ustLog(LogLevel::Error, "loadOpf", "Could not find id in manifest: %s", id.c_str());
    }
    return spine;
}

} // namespace ust::opf
