#include "loaders/daisy202.h"

#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/xml_parser.h"
#include "loaders/book_archive.h"
#include "loaders/content_texts.h"
#include "loaders/dodp_loader.h"
#include "loaders/element_stack.h"
#include "loaders/smil.h"

#include <unordered_set>

namespace ust {
namespace {

constexpr char logTag[] = "loadDaisy202Document";

struct NccReader {
    Document& document;
    ElementStack open;
    /// The heading or page whose anchor is open, and the depth of that anchor.
    Landmark* entry = nullptr;
    std::size_t entryDepth = 0;
    std::unordered_set<std::string> linkedFiles;

    void onStart(std::string_view name, const XML::AttributeList& attributes) {
        open.push(toLower(name), attributes);
        if (open.path() == "html/head/meta/" && attributes.getAttribute("name") && attributes.getAttribute("content"))
            document.addMeta(attributes["name"], attributes["content"], false);
        // An image stands in a label for its alternative text.
        if (entry && open.top().name == "img")
            entry->label += attributes["alt"];
        if (name != "a")
            return;
        if (Landmark* started = startEntry(attributes["href"])) {
            entry = started;
            entryDepth = open.depth();
        }
        // Each synchronisation file is one section, read once, however often and in whatever order its headings and
        // pages are linked: where they move back and forth between files, each file would otherwise be read again
        // for every move.
        const std::string file = splitLink(attributes["href"]).file;
        if (attributes.getAttribute("href") && linkedFiles.insert(file).second)
            document.addSection(file, &ensureManifestItem(document, {.href = file, .mediaType = "application/smil"}));
    }

    void onCharacters(std::string_view text) {
        if (entry)
            entry->label += text;
    }

    void onEnd(std::string_view) {
        if (entry && open.depth() == entryDepth) {
            normalizeWhitespace(entry->label, true);
            entry = nullptr;
        }
        open.pop();
    }

    Landmark* startEntry(const std::string& link) {
        const auto& [element, attributes] = open.top(1);
        if (headingLevelOf(element) > 0 && open.path() == "html/body/" + element + "/a/") {
            const auto kind = attributes["class"] == "title" ? Heading::Kind::Title : Heading::Kind::Normal;
            return &document.headings.emplace_back(attributes["id"], kind, headingLevelOf(element), link);
        }
        const bool isPage = isOneOf(open.path(), {"html/body/span/a/", "html/body/div/span/a/"}) &&
                            isOneOf(attributes["class"], {"page-front", "page-normal", "page-special"});
        return isPage ? &document.pages.emplace_back(attributes["id"], link) : nullptr;
    }
};

/// Whatever stands before the root element would make the parser open the body too early.
std::string_view skipToHtmlTag(std::string_view markup) {
    const std::size_t start = std::min(markup.find("<html"), markup.find("<HTML"));
    return start == std::string_view::npos ? markup : markup.substr(start);
}

/// Which of the folders that a book may be in was meant.
void logFolder(const Document& document) {
    ustLog(LogLevel::Error, logTag, "In path: %s", document.resourceManager.getRelPath().c_str());
}

bool readNcc(Document& document, const std::string& otherName) {
    for (const std::string& name : {std::string("ncc.html"), otherName}) {
        const StreamPtr stream = document.resourceManager.loadResource(name, "multipart/x-daisy202");
        if (!stream || !stream->ensureOpen())
            continue;
        bool cut = false;
        const auto markup = XML::readMarkup(stream, cut);
        if (!markup) {
            ustLog(LogLevel::Error, logTag, "Failed to parse ncc file: %s", name.c_str());
            logFolder(document);
            setLoadError(LoadError::NccBroken);
            return false;
        }
        ensureManifestItem(document, {.href = name, .mediaType = "text/html"});
        NccReader reader{document};
        if (XML::parseHtmlText(skipToHtmlTag(*markup), XML::handlersOf(reader)) == XML::Parsed::Cut || cut)
            reportDamagedPart(name, LoadError::NccBroken);
        // Without a body, or without links in it, the navigation file is at fault and not the parts it should name.
        if (document.sections.empty()) {
            ustLog(LogLevel::Error, logTag, "The ncc file names no part of the book: %s", name.c_str());
            setLoadError(LoadError::NccBroken);
            return false;
        }
        return true;
    }
    ustLog(LogLevel::Error, logTag, "Failed to find ncc file: %s", otherName.empty() ? "ncc.html" : otherName.c_str());
    logFolder(document);
    setLoadError(LoadError::Unreadable);
    return false;
}

DocumentPtr loadThrough(Format format, std::shared_ptr<ResourceLoader> files, const std::string& otherName) {
    auto document = std::make_shared<Document>(format);
    document->resourceManager.documentLoader = std::move(files);
    return loadDaisy202Ncc(*document, otherName) ? document : nullptr;
}

} // namespace

bool loadDaisy202Ncc(Document& document, const std::string& otherName) {
    if (!readNcc(document, otherName))
        return false;
    const auto loadSection = [&](Section& section) { return loadSmil(document, section, SmilDialect::Daisy202); };
    if (document.sections.empty() || !std::ranges::all_of(document.sections, loadSection) ||
        !document.verifySections()) {
        ustLog(LogLevel::Error, logTag, "Failed to load Section list");
        setLoadError(LoadError::XmlBroken);
        return false;
    }
    document.verifyPages();
    parseXHTMLTexts(document);
    updateAudioManifest(document);
    document.detectFragments(true, false);
    document.calcTotals();
    document.syncHeadingsList();
    document.syncPageList();
    document.detectDocumentType();
    return true;
}

DocumentPtr loadDaisy202Document(const std::string& path) {
    auto document = std::make_shared<Document>(Format::Daisy202);
    document->resourceManager.setRelPath(getParentDirectory(path));
    return loadDaisy202Ncc(*document, getFileName(path)) ? document : nullptr;
}

DocumentPtr loadDaisy202DocumentZip(const std::string& path) {
    const auto files = openBookArchive(path);
    if (!files)
        return nullptr;
    const auto& names = files->archive().fileNames();
    const auto found = std::ranges::find_if(names, isNccFile);
    const std::string ncc = found == names.end() ? "" : *found;
    files->baseFolder = getParentDirectory(ncc);
    return loadThrough(Format::Daisy202Zip, files, getFileName(ncc));
}

DocumentPtr loadDaisy202DocumentHTTP(const std::string& url) {
    return loadThrough(Format::Daisy202Http, std::make_shared<HTTPResourceLoader>(url, HttpHeaders()), {});
}

DocumentPtr loadDaisy202DocumentDODP(const DODPLoan& loan) {
    const auto files = openDODPStream(loan);
    return files ? loadThrough(Format::Daisy202Online, files, {}) : nullptr;
}

} // namespace ust
