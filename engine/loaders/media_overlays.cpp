#include "loaders/media_overlays.h"

#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/xml_parser.h"
#include "loaders/clip_times.h"
#include "loaders/content_texts.h"

namespace ust {
namespace {

struct OverlayReader {
    Document& document;
    const ManifestItem& content;
    const ManifestItem& overlay;
    const PackageLinks& links;

    std::optional<std::string> parId;
    std::optional<Link> target;
    Audio* clip = nullptr;
    unsigned parCount = 0;
    unsigned generatedIds = 0;
    /// The texts that the pars read, by the ids of their elements.
    TextsById phrases;
    bool inBody = false;

    void onStart(std::string_view name, const XML::AttributeList& attributes) {
        // The head says nothing about the clips.
        if (!inBody) {
            inBody = name == "body";
            return;
        }
        if (name == "par" && !parId) {
            parId = "par_" + std::to_string(parCount++);
        } else if (name == "text" && parId && !target) {
            // The text itself stays out of the tree, but it uses up a number.
            makeOverlayId(attributes);
            target = splitLink(attributes["src"]);
        } else if (name == "audio" && parId && !clip) {
            clip = &document.items.make<Audio>();
            clip->setId(makeOverlayId(attributes));
            clip->src = links.resolve(overlay.href, attributes["src"]);
            readClipTimes(*clip, attributes);
        } else if (name != "seq" && (parId || (name != "text" && name != "audio"))) {
            // Sequences only group; a clip or text outside a par has nothing to join.
            ustLog(LogLevel::Error, "", "Unsupported media overlay element: %s, %s", attributes["id"].c_str(),
                   std::string(name).c_str());
        }
    }

    void onCharacters(std::string_view) {}

    void onEnd(std::string_view name) {
        if (name != "par" || !parId)
            return;
        if (target && clip)
            attach();
        else
            ustLog(LogLevel::Error, "", "Incomplete par: %s, par[0], text[%d], audio[%d]", parId->c_str(), !target,
                   !clip);
        parId.reset();
        target.reset();
        clip = nullptr;
    }

    std::string makeOverlayId(const XML::AttributeList& attributes) {
        return attributes["id"].empty() ? "auto_gen_" + std::to_string(generatedIds++) : attributes["id"];
    }

    void attach() {
        // One overlay may narrate several documents.
        const ManifestItem* named = document.manifest.findByHref(links.resolve(overlay.href, target->file));
        if (named && named->href != content.href)
            return;
        Text* text = itemAs<Text>(document.syncIndex.find(content.href, urlDecode(target->fragment)));
        if (!text) {
            ustLog(LogLevel::Error, "", "Could not find text with id: %s", target->fragment.c_str());
            return;
        }
        Par* par = text->parent()->as<Par>();
        if (!par) {
            par = &document.items.make<Par>();
            par->setId(*parId);
            par->endSyncFlag = -1;
            text->replaceWith(*par);
            par->addChild(*text);
            index(*par);
        }
        par->addChild(*clip);
        index(*clip);
        phrases[text->srcFragment()] = text;
    }

    /// An id of the overlay must not hide the same id in the content document.
    void index(SourceItem& item) {
        if (!document.syncIndex.find(content.href, item.id()))
            document.syncIndex.set(content.href, item.id(), item);
    }
};

} // namespace

bool loadMediaOverlays(Document& document, const ManifestItem& content, const ManifestItem& overlay,
                       const PackageLinks& links) {
    OverlayReader reader{document, content, overlay, links};
    const XML::Parsed parsed = XML::parseStream(document.load(overlay), XML::handlersOf(reader));
    if (parsed == XML::Parsed::Unreadable) {
        ustLog(LogLevel::Error, "loadSmilList", "Loading SMIL: FAILED!");
        setLoadError(LoadError::Unreadable);
    } else if (parsed == XML::Parsed::Cut) {
        reportDamagedPart(overlay.href);
    }
    if (reader.phrases.empty())
        return false;
    fillPhraseWords(document, content, reader.phrases);
    return true;
}

} // namespace ust
