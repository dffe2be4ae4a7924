#include "loaders/daisy3.h"

#include "foundation/load_error.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "loaders/book_archive.h"
#include "loaders/content_texts.h"
#include "loaders/dtbook.h"
#include "loaders/ncx.h"
#include "loaders/opf.h"
#include "loaders/smil.h"

#include <unordered_set>

namespace ust {
namespace {

bool loadTexts(Document& document) {
    document.calcTotals();
    if (document.hasAudio()) {
        if (!document.verifySections())
            return false;
        document.type = loadDTBooks(document, false) ? DocumentType::TextAndAudio : DocumentType::AudioOnly;
    } else {
        if (!loadDTBooks(document, true) || !document.verifySections())
            return false;
        document.detectFragments(true, true);
        document.type = DocumentType::TextOnly;
    }
    document.calcTotals();
    return true;
}

bool loadPackage(Document& document, const std::string& packageName) {
    const auto spine = opf::parse(document, packageName);
    if (!spine || !loadNCX(document, PackageLinks(document.manifest, "")))
        return false;
    // Each synchronisation file is read once, however often the spine names it.
    std::unordered_set<const ManifestItem*> read;
    for (const ManifestItem* item : *spine) {
        if (read.insert(item).second &&
            isOneOf(item->mediaType, {"application/smil", "application/smil+xml", "text/sml"}) &&
            !loadSmil(document, document.addSection(item->href, item), SmilDialect::Daisy3))
            setLoadError(LoadError::Unreadable);
    }
    updateAudioManifest(document);
    if (!loadTexts(document))
        return false;
    document.syncHeadingsList();
    document.syncPageList();
    document.addMeta("dc:format", "application/daisy3", false);
    return true;
}

} // namespace

DocumentPtr loadDaisy3Document(const std::string& path) {
    auto document = std::make_shared<Document>(Format::Daisy3);
    document->resourceManager.setRelPath(getParentDirectory(path));
    return loadPackage(*document, getFileName(path)) ? document : nullptr;
}

DocumentPtr loadDaisy3ZipDocument(const std::string& path) {
    const auto files = openBookArchive(path);
    if (!files)
        return nullptr;
    const std::string package = firstEntryWithExtension(files->archive(), ".opf");
    files->baseFolder = getParentDirectory(package);
    auto document = std::make_shared<Document>(Format::Daisy3Zip);
    document->resourceManager.documentLoader = files;
    return loadPackage(*document, getFileName(package)) ? document : nullptr;
}

} // namespace ust
