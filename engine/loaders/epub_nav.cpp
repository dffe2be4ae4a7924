#include "loaders/epub_nav.h"

#include "foundation/load_error.h"
#include "foundation/xml_parser.h"
#include "loaders/element_stack.h"

namespace ust {
namespace {

class NavReader {
public:
    explicit NavReader(Document& document) : document_(document) {}

    void onStart(std::string_view name, const XML::AttributeList& attributes) {
        if (name == "nav") {
            const std::string& types = attributes["epub:type"];
            list_ = hasWord(types, "toc") ? List::Contents : hasWord(types, "page-list") ? List::Pages : List::Other;
        } else if (name == "li" && list_ == List::Contents) {
            open_.push_back(
                {&document_.headings.emplace_back(attributes["id"], Heading::Kind::Normal, open_.size() + 1)});
        } else if (name == "li" && list_ == List::Pages) {
            open_.push_back({&document_.pages.emplace_back(attributes["id"])});
        } else if (open_.empty()) {
            return;
        } else if (name == "a") {
            OpenEntry& open = open_.back();
            open.entry->link = attributes["href"];
            ++open.openAnchors;
            if (!open.hasAnchor || isBlank(open.title))
                open.title = attributes["title"];
            open.hasAnchor = true;
        } else if (name == "span" && !open_.back().hasAnchor && isBlank(open_.back().title)) {
            open_.back().title = attributes["title"];
        } else if (name == "img") {
            // An image stands in the label for its alternative text.
            onCharacters(attributes["alt"]);
        }
    }

    void onCharacters(std::string_view text) {
        if (!open_.empty())
            (open_.back().openAnchors > 0 ? open_.back().entry->label : open_.back().otherText) += text;
    }

    void onEnd(std::string_view name) {
        if (name == "nav") {
            list_ = List::Other;
            open_.clear();
        } else if (name == "a" && !open_.empty()) {
            --open_.back().openAnchors;
        } else if (name == "li" && !open_.empty()) {
            OpenEntry& open = open_.back();
            // The anchor's text, or the span's where the entry has no anchor; else the title of either; else any text
            // the entry holds. An entry with none of these is named after its target once the links are resolved.
            std::string& label = open.entry->label;
            if (!open.hasAnchor)
                label.swap(open.otherText);
            for (std::string* fallback : {&open.title, &open.otherText}) {
                if (isBlank(label))
                    label.swap(*fallback);
            }
            normalizeWhitespace(label, true);
            open_.pop_back();
        }
    }

private:
    enum class List { Other, Contents, Pages };

    struct OpenEntry {
        /// Its label gathers the text of the entry's anchors.
        Landmark* entry;
        int openAnchors = 0;
        bool hasAnchor = false;
        /// The text outside anchors: the label of an entry that is a span.
        std::string otherText;
        /// The title of the first anchor that has one, or of the span where there is no anchor.
        std::string title;
    };

    Document& document_;
    List list_ = List::Other;
    std::vector<OpenEntry> open_;
};

} // namespace

bool loadNav_XHTML(Document& document, const ManifestItem& item, const PackageLinks& links) {
    NavReader reader(document);
    const XML::Parsed parsed = XML::parseStream(document.load(item), XML::handlersOf(reader));
    if (parsed == XML::Parsed::Unreadable)
        return false;
    if (parsed == XML::Parsed::Cut)
        reportDamagedPart(item.href);
    links.resolveLandmarks(document, item.href);
    return true;
}

} // namespace ust
