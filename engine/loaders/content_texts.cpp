#include "loaders/content_texts.h"

#include "foundation/identifiers.h"
#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/xml_parser.h"

namespace ust {
namespace {

/// Everything inside an element that is pointed at goes to that element's text.
struct ContentReader {
    const TextsById& wanted;
    Text* current = nullptr;
    int depth = 0;
    bool inFormulaStandIn = false;

    void onStart(std::string_view name, const XML::AttributeList& attributes) {
        inFormulaStandIn = attributes.hasAttributeValue("class", "mathAlt");
        if (!current) {
            const auto found = attributes.getAttribute("id") ? wanted.find(attributes["id"]) : wanted.end();
            if (found == wanted.end())
                return;
            current = found->second;
            current->element = name;
            current->attributes = attributes;
        }
        ++depth;
    }

    void onCharacters(std::string_view text) {
        if (!current || inFormulaStandIn)
            return;
        for (const char c : text)
            current->content += isSpace(c) ? ' ' : c;
        current->content += ' ';
    }

    void onEnd(std::string_view name) {
        inFormulaStandIn = false;
        if (current && (name == "p" || name == "br"))
            current->content += '\n';
        if (current && --depth == 0)
            current = nullptr;
    }
};

} // namespace

std::map<std::string, TextsById> loadTextManifests(Document& document) {
    std::map<std::string, TextsById> texts;
    std::vector<const Text*> invalid;
    document.traverseAllSyncs<Text>([&](Text& text) {
        text.manifestItem =
            &ensureManifestItem(document, {.href = text.srcFile, .properties = "content", .mediaType = "text/html"});
        if (text.srcFile.empty())
            invalid.push_back(&text);
        else
            texts[text.srcFile][urlDecode(text.srcFragment)] = &text;
    });
    if (!invalid.empty())
        ustLog(LogLevel::Warning, "loadTextManifests", "Found %zu invalid text anchors.", invalid.size());
    for (const Text* text : invalid)
        ustLog(LogLevel::Warning, "loadTextManifests", "Invalid SRC: %s", text->src.c_str());
    return texts;
}

void parseXHTMLTexts(Document& document) {
    for (const auto& [file, wanted] : loadTextManifests(document)) {
        ContentReader reader{wanted};
        const XML::Parsed parsed =
            XML::parseHtmlFile(document.resourceManager.loadResource(file, "text/html"), XML::handlersOf(reader));
        if (parsed == XML::Parsed::Unreadable)
            ustLog(LogLevel::Warning, "parseXHTMLTexts", "Failed to parse XHTML: %s", file.c_str());
        else if (parsed == XML::Parsed::Cut)
            reportDamagedPart(file);
    }
}

void updateAudioManifest(Document& document, const std::string& packageFolder) {
    document.traverseAllSyncs<Audio>([&](Audio& clip) {
        const char* mediaType = hasFileExtension(clip.src, ".wav") ? "audio/wav" : "audio/mpeg";
        clip.manifestItem = &ensureManifestItem(document, {.href = clip.src, .mediaType = mediaType}, packageFolder);
    });
}

const ManifestItem& ensureManifestItem(Document& document, ManifestItem item, const std::string& packageFolder) {
    if (const ManifestItem* listed = document.manifest.findByHref(item.href))
        return *listed;
    item.id = generateUuid();
    item.guid = document.resourceManager.makeUriGUID(packageFolder + item.href);
    return document.manifest.append(std::move(item));
}

} // namespace ust
