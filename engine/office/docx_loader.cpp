#include "office/docx_loader.h"

#include "foundation/block_memory_stream.h"
#include "foundation/filestream.h"
#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/xml_node.h"
#include "office/docx_main_document.h"

#include <set>

namespace ust {
namespace {

constexpr std::string_view mainDocumentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
/// The loader's diagnostics are errors, so that they reach whoever looks into a document that reads badly.
constexpr char logTag[] = "loadDocxDocument";
constexpr std::string_view relationshipsType = "application/vnd.openxmlformats-package.relationships+xml";
constexpr char stylesEntry[] = "word/styles.xml";
constexpr char numberingEntry[] = "word/numbering.xml";

/// Part names start with a slash, and the archive's entries do not.
std::string entryName(std::string_view partName) {
    return std::string(partName.substr(partName.starts_with('/') ? 1 : 0));
}

std::string relationshipsEntryOf(const std::string& entry) {
    return getParentDirectory(entry) + "_rels/" + getFileName(entry) + ".rels";
}

class Package {
public:
    explicit Package(const StreamPtr& stream) {
        const auto archive = std::make_shared<EpubResourceLoader>(stream);
        damagedArchive_ = archive->isDamaged();
        document_->resourceManager.documentLoader = archive;
        for (const std::string& entry : archive->archive().fileNames()) {
            ustLog(LogLevel::Error, logTag, "FILE: %s", entry.c_str());
            entries_.insert(entry);
            if (getFileExtension(entry) == ".rels")
                readRelationships(entry);
        }
        readContentTypes();
        readCoreProperties();
    }

    DocumentPtr withoutText() const { return mainPart_ ? document_ : nullptr; }

    DocumentPtr withText() {
        if (damagedArchive_) {
            ustLog(LogLevel::Error, logTag, "The package is damaged: its table of entries cannot be read");
            setLoadError(LoadError::Damaged);
        }
        if (!mainPart_)
            return nullptr;
        const std::string mainEntry = entryName(mainPart_->href);
        XML::Parsed parsed{};
        const WordStyles styles(load(stylesEntry), &parsed);
        checkWhole(stylesEntry, parsed);
        const DocxNumbering numbering(load(numberingEntry), &styles, &parsed);
        checkWhole(numberingEntry, parsed);
        parsed = parseMainDocument(*document_, *mainPart_, relationships_[relationshipsEntryOf(mainEntry)], styles,
                                   numbering);
        if (parsed == XML::Parsed::Unreadable) {
            // A body that the package holds but that cannot be read is damaged, as by a fault in its compressed data.
            if (entries_.contains(mainEntry))
                reportDamagedPart(mainEntry, LoadError::Damaged);
            return nullptr;
        }
        checkWhole(mainEntry, parsed);
        for (const std::string& entry : damaged_)
            reportDamagedPart(entry);
        // The texts were trimmed and collapsed as they were read.
        document_->detectFragments(false, true);
        document_->verifySections();
        document_->calcTotals();
        document_->syncHeadingsList();
        document_->syncPageList();
        document_->detectDocumentType();
        return document_;
    }

private:
    StreamPtr load(const std::string& entry) const { return document_->resourceManager.loadResource(entry); }

    /// A part that is there but could not be read to its end leaves the document incomplete. One that is missing does
    /// not: a package need not have it.
    void checkWhole(const std::string& entry, XML::Parsed parsed) {
        if (parsed == XML::Parsed::Cut || (parsed == XML::Parsed::Unreadable && entries_.contains(entry)))
            damaged_.push_back(entry);
    }

    /// None when the part is missing.
    std::vector<XML::Node> elementsOf(const std::string& entry) {
        XML::Parsed parsed{};
        auto root = XML::Node::parse(load(entry), &parsed);
        checkWhole(entry, parsed);
        return root ? std::move(root->children) : std::vector<XML::Node>();
    }

    /// Ids and addresses may well repeat.
    const ManifestItem& addItem(std::string id, const std::string& href, std::string_view mediaType) {
        return document_->manifest.append({.id = std::move(id),
                                           .href = href,
                                           .mediaType = std::string(mediaType),
                                           .guid = document_->resourceManager.makeUriGUID(entryName(href))});
    }

    void readRelationships(const std::string& entry) {
        addItem(entry, entry, relationshipsType);
        const std::string relationshipsFolder = getParentDirectory(entry);
        const std::string partFolder =
            getParentDirectory(relationshipsFolder.substr(0, relationshipsFolder.size() - 1));
        for (const XML::Node& element : elementsOf(entry)) {
            if (element.name != "Relationship")
                continue;
            const XML::AttributeList& attributes = element.attributes;
            const std::string& target = attributes["Target"];
            const std::string href = attributes["TargetMode"] == "External" ? target
                                     : target.starts_with('/')              ? translatePath(entryName(target))
                                                                            : resolveRelativePath(partFolder, target);
            relationships_[entry].try_emplace(attributes["Id"], &addItem(attributes["Id"], href, attributes["Type"]));
        }
    }

    void readContentTypes() {
        int overrides = 0;
        for (const XML::Node& element : elementsOf("[Content_Types].xml")) {
            const XML::AttributeList& attributes = element.attributes;
            const std::string& type = attributes["ContentType"];
            if (element.name == "Default") {
                ustLog(LogLevel::Error, logTag, "Extension: %s - %s", type.c_str(), attributes["Extension"].c_str());
            } else if (element.name == "Override") {
                ustLog(LogLevel::Error, logTag, "Override: %s - %s", type.c_str(), attributes["PartName"].c_str());
                const ManifestItem& item =
                    addItem("manifest_" + std::to_string(++overrides), attributes["PartName"], type);
                if (item.mediaType == mainDocumentType)
                    mainPart_ = &item;
            }
        }
    }

    void readCoreProperties() {
        for (XML::Node& property : elementsOf("docProps/core.xml")) {
            normalizeWhitespace(property.text, true);
            if (!property.text.empty())
                document_->meta.emplace_back(property.name, property.text);
        }
    }

    DocumentPtr document_ = std::make_shared<Document>(Format::Docx);
    /// By the entry that lists them.
    std::map<std::string, DocxRelationships> relationships_;
    std::set<std::string> entries_;
    /// Told only when the document is read, since its metadata is read on other threads than the reader's.
    std::vector<std::string> damaged_;
    const ManifestItem* mainPart_ = nullptr;
    bool damagedArchive_ = false;
};

} // namespace

DocumentPtr loadDocxDocument(const StreamPtr& package) {
    return Package(package).withText();
}

DocumentPtr loadDocxMetadata(const StreamPtr& package) {
    return Package(package).withoutText();
}

DocumentPtr loadDocxDocument(const std::string& path) {
    const auto file = std::make_shared<filestream>(path);
    if (!hasFileExtension(path, ".zip"))
        return loadDocxDocument(file);

    ZipArchive archive(file);
    for (const std::string& entry : archive.getFileList()) {
        if (hasFileExtension(entry, ".docx"))
            return loadDocxDocument(std::make_shared<blockMemoryStream>(archive.openEntry(entry)));
    }
    return nullptr;
}

} // namespace ust
