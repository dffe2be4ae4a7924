#include "loaders/ncx.h"

#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/xml_parser.h"
#include "loaders/element_stack.h"

namespace ust {
namespace {

struct NcxReader {
    Document& document;
    ElementStack open;
    std::vector<Heading*> openHeadings;
    std::optional<Page> page;
    /// That of the innermost "text" element.
    std::string label;

    bool inNavMap() const { return !openHeadings.empty() && open.path().starts_with("ncx/navMap/"); }

    void onStart(std::string_view name, const XML::AttributeList& attributes) {
        open.push(std::string(name));
        if (name == "meta") {
            document.meta.emplace_back(attributes["name"], attributes["content"]);
        } else if (name == "navPoint") {
            openHeadings.push_back(
                &document.headings.emplace_back(attributes["id"], Heading::Kind::Normal, openHeadings.size() + 1));
        } else if (name == "pageTarget") {
            page.emplace(attributes["id"]);
        } else if (name == "text") {
            label.clear();
        } else if (name == "content" && inNavMap()) {
            openHeadings.back()->link = attributes["src"];
        } else if (name == "content" && page) {
            page->link = attributes["src"];
        }
    }

    void onCharacters(std::string_view text) { label += text; }

    void onEnd(std::string_view name) {
        if (name == "text") {
            storeLabel();
        } else if (name == "navPoint" && !openHeadings.empty()) {
            openHeadings.pop_back();
        } else if (page && open.path() == "ncx/pageList/pageTarget/") {
            document.pages.push_back(std::move(*page));
            page.reset();
        }
        open.pop();
    }

    void storeLabel() {
        constexpr std::pair<std::string_view, const char*> metaNames[] = {
            {"ncx/docTitle/text/", "Title"},          {"ncx/docTitle/text/", "dc:title"},
            {"ncx/docAuthor/text/", "Author"},        {"ncx/docAuthor/text/", "dc:author"},
            {"ncx/navMap/navInfo/text/", "NavLabel"}, {"ncx/pageList/navLabel/text/", "PageNavLabel"},
        };
        normalizeWhitespace(label, true);
        for (const auto& [path, name] : metaNames) {
            if (open.path() == path && !label.empty())
                document.meta.emplace_back(name, label);
        }
        const bool inPage = page && open.path() == "ncx/pageList/pageTarget/navLabel/text/";
        if (Landmark* entry = inNavMap() ? static_cast<Landmark*>(openHeadings.back()) : inPage ? &*page : nullptr)
            entry->label += (entry->label.empty() || label.empty() ? "" : " ") + label;
    }
};

} // namespace

const ManifestItem* findNcx(const Document& document) {
    const auto typed = document.manifest.withMediaType("application/x-dtbncx+xml");
    return typed.empty() ? document.manifest.findById("ncx") : typed.front();
}

bool loadNCX(Document& document, const PackageLinks& links) {
    // The item typed as the navigation file may be missing where the one with the id "ncx" is there.
    const ManifestItem* const first = findNcx(document);
    const ManifestItem* const named = document.manifest.findById("ncx");
    for (const ManifestItem* item : {first, first == named ? nullptr : named}) {
        const StreamPtr stream = item ? document.load(*item) : nullptr;
        if (!stream || !stream->ensureOpen())
            continue;
        NcxReader reader{document};
        const XML::Parsed parsed = XML::parseStream(stream, XML::handlersOf(reader));
        if (parsed == XML::Parsed::Unreadable) {
            ustLog(LogLevel::Warning, "loadNCX", "Loading NCX FAILED!");
            setLoadError(LoadError::XmlBroken);
            return false;
        }
        if (parsed == XML::Parsed::Cut)
            reportDamagedPart(item->href);
        links.resolveLandmarks(document, item->href);
        return true;
    }
    ustLog(LogLevel::Warning, "loadNCX", "Could not find ncx file");
    setLoadError(LoadError::XmlBroken);
    return false;
}

} // namespace ust
