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
        } else if (name == "a" && !open_.empty()) {
            open_.back().entry->link = attributes["href"];
            ++open_.back().openAnchors;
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
            std::string& label = open_.back().entry->label;
            if (isBlank(label))
                label = open_.back().otherText;
            normalizeWhitespace(label, true);
            open_.pop_back();
        }
    }

private:
    enum class List { Other, Contents, Pages };

    struct OpenEntry {
        Landmark* entry;
        int openAnchors = 0;
        /// The label of an entry that has no anchor.
        std::string otherText;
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
