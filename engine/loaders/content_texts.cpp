#include "loaders/content_texts.h"

#include "document/languages.h"
#include "foundation/identifiers.h"
#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/xml_parser.h"
#include "loaders/clip_times.h"
#include "loaders/element_words.h"

#include <utility>
#include <vector>

namespace ust {
namespace {

/// Gives each element that is pointed at its words, also where it stands inside another one: a note read where it is
/// referred to and again, phrase by phrase, in its place.
struct ContentReader {
    Document& document;
    const TextsById& wanted;
    /// Where the texts have their content already, the words of their elements go here, only where it holds less;
    /// otherwise the words are the content.
    PhraseWords* phraseWords;
    ElementWords words;
    OpenLanguages languages;

    /// The text whose words ended last while the book has not yet shown whether white space follows them.
    Text* endedWithoutSpace = nullptr;
    /// For each open element, what its name told at its start.
    struct OpenElement {
        /// It stands in the line of the words, as an inline element does.
        bool inLine;
        /// It is a block whose start and end set the texts on its two sides apart.
        bool setsApart;
        /// It is a formula or a drawing, whose elements stand in their line whole.
        bool wholeInLine;
    };
    std::vector<OpenElement> open;
    /// Whether a block began or ended since the latest text began; the first text of a file begins one.
    bool blockEdge = true;
    /// How many formulas and drawings are open.
    std::size_t wholeInLine = 0;

    /// An element that does not stand in the line of the words, as a block or a line break, parts them as white space
    /// does, where it starts and where it ends; after an inline one, the words tell. A block's start or end also sets
    /// the texts on its two sides apart, as a heading is from the paragraph after it: no sentence runs on from one to
    /// the other.
    void passElementEdge(const OpenElement& element) {
        if (!element.inLine)
            endedWithoutSpace = nullptr;
        blockEdge = blockEdge || (wholeInLine == 0 && element.setsApart);
    }

    static bool standsWholeInLine(const std::string& name) { return name == "math" || name == "svg"; }

    void onStart(std::string_view name, const XML::AttributeList& attributes) {
        const std::string lowerName = toLower(name);
        open.push_back({showsInItsLine(lowerName), setsBlocksApart(lowerName), standsWholeInLine(lowerName)});
        passElementEdge(open.back());
        wholeInLine += open.back().wholeInLine;
        languages.enter(attributes);
        words.onStart(lowerName, attributes);
        const std::string* id = attributes.getAttribute("id");
        const auto found = id ? wanted.find(*id) : wanted.end();
        if (found == wanted.end() || words.isCapturing(*found->second))
            return;
        Text& text = *found->second;
        const bool beginsBlock = std::exchange(blockEdge, false);
        if (!phraseWords) {
            text.beginsBlock = beginsBlock;
            text.element = name;
            text.attributes = attributes;
            text.language = document.languageTag(languages.current());
        }
        words.capture(text);
    }

    void onCharacters(std::string_view text) {
        if (endedWithoutSpace && !text.empty())
            std::exchange(endedWithoutSpace, nullptr)->addedSpaceAfter = !isSpace(text.front());
        words.onCharacters(text);
    }

    void onEnd(std::string_view) {
        if (!open.empty()) {
            const OpenElement element = open.back();
            open.pop_back();
            wholeInLine -= wholeInLine > 0 && element.wholeInLine;
            passElementEdge(element);
        }
        languages.leave();
        auto captured = words.onEnd();
        if (!captured || captured->words.empty())
            return;
        Text& text = *captured->text;
        if (phraseWords) {
            // The last element of an id is the one that the phrase lights.
            phraseWords->set(text, captured->words == trimmed(text.content) ? "" : std::move(captured->words));
            return;
        }
        // An id on two elements reads both. The space after the words is counted as the last event of the text, and
        // must stay where other devices count it.
        (text.content += captured->words) += ' ';
        text.addedSpaceAfter = false;
        endedWithoutSpace = captured->endsInSpace ? nullptr : &text;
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
            texts[text.srcFile][urlDecode(text.srcFragment())] = &text;
    });
    if (!invalid.empty())
        ustLog(LogLevel::Warning, "loadTextManifests", "Found %zu invalid text anchors.", invalid.size());
    for (const Text* text : invalid)
        ustLog(LogLevel::Warning, "loadTextManifests", "Invalid SRC: %s", text->src().c_str());
    return texts;
}

void parseXHTMLTexts(Document& document) {
    for (const auto& [file, wanted] : loadTextManifests(document)) {
        ContentReader reader{document, wanted, nullptr};
        const XML::Parsed parsed =
            XML::parseHtmlFile(document.resourceManager.loadResource(file, "text/html"), XML::handlersOf(reader));
        if (parsed == XML::Parsed::Unreadable)
            ustLog(LogLevel::Warning, "parseXHTMLTexts", "Failed to parse XHTML: %s", file.c_str());
        else if (parsed == XML::Parsed::Cut)
            reportDamagedPart(file);
    }
}

void fillPhraseWords(Document& document, const ManifestItem& content, const TextsById& phrases) {
    ContentReader reader{document, phrases, &document.phraseWords};
    // What cannot be read was told when the document was loaded.
    XML::parseStream(document.load(content), XML::handlersOf(reader));
}

void updateAudioManifest(Document& document, const std::string& packageFolder) {
    document.traverseAllSyncs<Audio>([&](Audio& clip) {
        const char* mediaType = hasFileExtension(clip.src, ".wav") ? "audio/wav" : "audio/mpeg";
        clip.manifestItem = &ensureManifestItem(document, {.href = clip.src, .mediaType = mediaType}, packageFolder);
    });
    measureOpenClips(document);
}

const ManifestItem& ensureManifestItem(Document& document, ManifestItem item, const std::string& packageFolder) {
    if (const ManifestItem* listed = document.manifest.findByHref(item.href))
        return *listed;
    item.id = generateUuid();
    item.guid = document.resourceManager.makeUriGUID(packageFolder + item.href);
    return document.manifest.append(std::move(item));
}

} // namespace ust
