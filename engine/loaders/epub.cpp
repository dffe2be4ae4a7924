#include "loaders/epub.h"

#include "foundation/block_memory_stream.h"
#include "foundation/filestream.h"
#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/xml_parser.h"
#include "loaders/book_archive.h"
#include "loaders/content_texts.h"
#include "loaders/dodp_loader.h"
#include "loaders/epub_nav.h"
#include "loaders/media_overlays.h"
#include "loaders/ncx.h"
#include "loaders/opf.h"
#include "loaders/xhtml.h"

#include <unordered_set>

namespace ust {
namespace {

std::nullptr_t refuse(const char* reason) {
    ustLog(LogLevel::Error, "loadEpubDocument", "%s", reason);
    return nullptr;
}

/// The archive's reader jumps about, so a compressed inner archive must stay in memory once it is inflated. One that is
/// only stored can be read in place.
StreamPtr innerEpub(const std::string& path) {
    constexpr int blockSize = 1 << 20;
    const auto outer = openBookArchive(path);
    if (!outer)
        return nullptr;
    const std::string name = firstEntryWithExtension(outer->archive(), ".epub");
    const auto entry = std::static_pointer_cast<zipStream>(
        outer->archive().openEntry(name.empty() ? firstEntryWithExtension(outer->archive(), ".ebrl") : name));
    if (!entry->open())
        return nullptr;
    if (entry->jumpTo(0))
        return std::make_shared<blockMemoryStream>(entry);
    return std::make_shared<blockMemoryStream>(entry, blockSize,
                                               std::min(entry->len(), ustream::largestWholeRead) / blockSize + 1);
}

bool loadNavigation(Document& document, const PackageLinks& links) {
    const auto marked = document.manifest.withProperty("nav");
    if (const ManifestItem* nav = marked.empty() ? document.manifest.findById("nav") : marked.front()) {
        document.formatIndex = Format::Epub3;
        const bool loaded = loadNav_XHTML(document, *nav, links);
        if (!loaded)
            refuse("Failed to load nav xhtml");
        return loaded;
    }
    if (!findNcx(document))
        refuse("Could not find nav.xhtml OR epub2 toc");
    else if (!loadNCX(document, links))
        refuse("Failed to load NCX, headings and pages will be disabled");
    return true;
}

/// Returns whether the content document is narrated.
bool loadContent(Document& document, const ManifestItem& item, const std::string& packageFolder,
                 const PackageLinks& links) {
    auto& seq = document.items.make<Seq>();
    std::string title;
    if (!xhtml::parse(document, seq, item, document.load(item), {.parseAsXml = true, .generateIds = true}, &title)) {
        ustLog(LogLevel::Error, "loadOpf", "Could not parse: %s", item.href.c_str());
        return false;
    }
    Section& section = document.addSection(item.href, &item);
    section.title = std::move(title);
    section.basePath = translatePath(packageFolder + getParentDirectory(item.href));
    document.setMainSeq(section, seq);
    const ManifestItem* overlay = item.mediaOverlay.empty() ? nullptr : document.manifest.findById(item.mediaOverlay);
    return overlay && loadMediaOverlays(document, item, *overlay, links);
}

/// The item that is shown in a spine item's place: itself, or else the first of its fallback chain that is a document
/// the engine can show. Null when there is none.
const ManifestItem* shownInPlaceOf(const Manifest& manifest, const ManifestItem& item) {
    std::unordered_set<const ManifestItem*> seen;
    for (const ManifestItem* step = &item; step && seen.insert(step).second;
         step = step->fallback.empty() ? nullptr : manifest.findById(step->fallback)) {
        if (step->mediaType == "application/xhtml+xml")
            return step;
    }
    return nullptr;
}

bool loadOpf(Document& document, const std::string& packagePath, EpubExtent extent) {
    const auto spine = opf::parse(document, packagePath);
    if (!spine)
        return false;
    const std::string packageFolder = getParentDirectory(packagePath);
    const PackageLinks links(document.manifest, packageFolder);
    if (!loadNavigation(document, links))
        return false;
    if (extent == EpubExtent::MetadataOnly)
        return true;

    bool narrated = false;
    // A document is read once, where the spine first reaches it, however often the spine names it or other items fall
    // back to it: a spine may name one chapter a million times.
    std::unordered_set<const ManifestItem*> met;
    std::unordered_set<const ManifestItem*> read;
    // The sections without narration, which are read as a book without it is, word by word.
    std::vector<const Section*> spoken;
    for (const ManifestItem* item : *spine) {
        if (!met.insert(item).second)
            continue;
        const ManifestItem* shown = shownInPlaceOf(document.manifest, *item);
        if (!shown)
            continue;
        if (read.insert(shown).second) {
            if (loadContent(document, *shown, packageFolder, links))
                narrated = true;
            else if (const Section* section = document.findSectionById(shown->href))
                spoken.push_back(section);
        }
        if (Section* section = shown != item ? document.findSectionById(shown->href) : nullptr)
            document.addSectionAlias(item->href, *section);
    }
    if (narrated) {
        updateAudioManifest(document, packageFolder);
        for (const Section* section : spoken)
            document.detectFragments(*section, true, true);
    } else {
        document.detectFragments(true, true);
    }
    document.calcTotals();
    document.syncHeadingsList();
    document.syncPageList();
    document.detectDocumentType();
    return !document.sections.empty();
}

} // namespace

DocumentPtr loadEpubDocument(const std::string& path) {
    const StreamPtr archive = hasFileExtension(path, ".zip") ? innerEpub(path) : std::make_shared<filestream>(path);
    DocumentPtr document = loadEpubDocument(archive, EpubExtent::Whole);
    if (!document)
        setLoadError(LoadError::Unreadable);
    return document;
}

DocumentPtr loadEpubDocument(const StreamPtr& archive, EpubExtent extent) {
    const auto files = std::make_shared<EpubResourceLoader>(archive);
    if (files->isDamaged()) {
        setLoadError(LoadError::Damaged);
        return refuse("The archive is damaged: its table of entries cannot be read");
    }
    if (!readWhole(files->loadResource("mimetype", "")).value_or("").starts_with("application/epub+zip"))
        return refuse("Could not load mimetype. File is not valid .zip?");
    return loadEpubDocument(files, extent);
}

DocumentPtr loadEpubDocument(const std::shared_ptr<ResourceLoader>& files, EpubExtent extent) {
    std::vector<XML::AttributeList> rootFiles;
    const auto onStart = [&](std::string_view name, const XML::AttributeList& attributes) {
        if (name == "rootfile")
            rootFiles.push_back(attributes);
    };
    constexpr char container[] = "META-INF/container.xml";
    const XML::Parsed parsed = XML::parseStream(files->loadResource(container, ""), {.onStart = onStart});
    if (parsed == XML::Parsed::Unreadable)
        return refuse("Failed to parse container.xml file");
    if (parsed == XML::Parsed::Cut)
        reportDamagedPart(container);
    if (rootFiles.empty())
        return refuse("Did not find any root files");

    for (const XML::AttributeList& rootFile : rootFiles) {
        auto document = std::make_shared<Document>(Format::Epub);
        document->resourceManager.documentLoader = files;
        if (rootFile["media-type"] == "application/oebps-package+xml" &&
            loadOpf(*document, rootFile["full-path"], extent))
            return document;
    }
    return refuse("Could not load any of the root files");
}

DocumentPtr loadEpubFolder(const std::string& folder) {
    const auto files = std::make_shared<FilesystemResourceLoader>();
    files->setRelPath(folder);
    return loadEpubDocument(files, EpubExtent::Whole);
}

DocumentPtr loadEpubDODPv1(const DODPLoan& loan) {
    const auto files = openDODPStream(loan);
    return files ? loadEpubDocument(files, EpubExtent::Whole) : nullptr;
}

} // namespace ust
