#include "loaders/xhtml_document.h"

#include "foundation/filestream.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "loaders/xhtml.h"

namespace ust {

DocumentPtr loadXhtmlDocument(const std::string& path) {
    const DocumentPtr document = loadXhtmlStreamDocument(std::make_shared<filestream>(path), path);
    if (document)
        document->resourceManager.setRelPath(getParentDirectory(path));
    return document;
}

DocumentPtr loadXhtmlStreamDocument(const StreamPtr& stream, const std::string& name) {
    if (!stream || !stream->ensureOpen()) {
        ustLog(LogLevel::Error, "loadXhtmlStreamDocument", "Could not open stream");
        return nullptr;
    }
    auto document = std::make_shared<Document>(Format::Xhtml);
    const ManifestItem& item =
        document->manifest.append({.id = "mainDocument", .href = name, .mediaType = "plain/html"});
    Section& section = document->addSection("", &item);
    if (!xhtml::parse(*document, document->makeMainSeq(section), item, stream,
                      {.collectLandmarks = true, .keepDrawings = true}, &section.title))
        return nullptr;
    document->verifyPages();
    document->detectFragments(true, true);
    document->detectDocumentType();
    document->calcTotals();
    document->syncHeadingsList();
    document->syncPageList();
    return document;
}

} // namespace ust
