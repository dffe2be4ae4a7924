#include "office/docx_pages.h"

#include "foundation/identifiers.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "office/docx_render_hints.h"
#include "office/docx_spans.h"

#include <utility>

namespace ust {
namespace {

constexpr int itemsBeforeBreakAtHeading = 100;
constexpr int itemsBeforeBreak = 150;

struct FormatMarkup {
    std::string_view open;
    std::string_view close;
};

/// By DocxFormat.
constexpr FormatMarkup formatMarkup[DocxFormatCount] = {
    {"<b>", "</b>"},
    {"<i>", "</i>"},
    {R"(<span style="text-decoration: underline;">)", "</span>"},
    {R"(<span style="text-decoration: line-through double;">)", "</span>"},
    {R"(<span style="text-decoration: line-through;">)", "</span>"},
    {R"(<span style="vertical-align: sub;">)", "</span>"},
    {R"(<span style="vertical-align: super;">)", "</span>"},
    {R"(<span style="font-variant: small-caps;">)", "</span>"},
    {R"(<span style="text-transform: uppercase;">)", "</span>"},
};

const DocxRenderHints* hintsOf(const SyncItem* item) {
    const SourceItem* source = item ? item->as<SourceItem>() : nullptr;
    return source ? source->getGenericData<DocxRenderHints>() : nullptr;
}

/// A numbered list starts again when its numbering changes. Bullets need no such care.
bool belongTogether(const DocxListFacts& a, const DocxListFacts& b) {
    return a.listTag == b.listTag && a.listStyleType == b.listStyleType && (a.listTag == "ul" || a.numId == b.numId);
}

class PageWriter {
public:
    PageWriter(Document& document, bool wordSpans)
        : document_(document), sectionId_(document.sections.front().id), spans_(html_, sectionId_, wordSpans) {}

    std::string write(const DocxPage& page) {
        writeItems(page.first, page.end);
        spans_.writeIdMap();
        return std::move(html_);
    }

private:
    using OpenLists = std::vector<const DocxListFacts*>;

    /// Tables nest no deeper than the XML parser lets elements.
    void writeItems(SyncItem* first, const SyncItem* end) {
        OpenLists lists;
        bool afterInlineParagraph = false;
        for (SyncItem* item = first; item != end; item = item->nextSibling()) {
            const DocxRenderHints* hints = hintsOf(item);
            if (!hints)
                continue;
            arrangeLists(lists, hints->list ? &*hints->list : nullptr);
            // The paragraphs of a cell would otherwise run into each other.
            if (std::exchange(afterInlineParagraph, hints->tag == "span") && afterInlineParagraph)
                html_ += "<br/>";
            html_ += '<' + hints->tag + '>';
            if (Text* text = item->as<Text>())
                writeParagraph(*text, *hints);
            else
                writeItems(item->firstChild(), nullptr);
            html_ += "</" + hints->tag + '>';
        }
        arrangeLists(lists, nullptr);
    }

    /// Closes and opens lists so that the next item, which may be none of a list, stands in the right one.
    void arrangeLists(OpenLists& lists, const DocxListFacts* item) {
        const auto staysOpen = [item](const DocxListFacts& list) {
            return item && (list.level < item->level || (list.level == item->level && belongTogether(list, *item)));
        };
        for (; !lists.empty() && !staysOpen(*lists.back()); lists.pop_back())
            html_.append("</").append(lists.back()->listTag).append(">");
        if (!item || (!lists.empty() && lists.back()->level == item->level))
            return;

        lists.push_back(item);
        html_.append("<").append(item->listTag).append(" style=\"list-style-type:").append(item->listStyleType);
        html_ += item->start.empty() ? ";\" >" : ";\" start=\"" + xmlEscaped(item->start) + "\" >";
    }

    void writeParagraph(Text& text, const DocxRenderHints& hints) {
        spans_.beginParagraph(text);
        std::size_t pictures = 0;
        std::size_t links = 0;
        for (const DocxInline& piece : hints.inlines) {
            switch (piece.kind) {
            case DocxInline::Kind::Text:
                writeFormatted(piece);
                break;
            case DocxInline::Kind::Tab:
                html_ += R"(<span style="padding-left: 5em;">)";
                writeFormatted(piece);
                html_ += "</span>";
                break;
            case DocxInline::Kind::Break:
                spans_.writeUpTo(piece.end);
                html_ += "<br/>";
                break;
            case DocxInline::Kind::Picture:
                // The first picture stands for the text, which has no span of its own when it has no words.
                writePicture(hints.pictures[pictures], pictures == 0 ? text.id() : partId(text, "picture", pictures));
                ++pictures;
                html_ += "<em>";
                spans_.writeUpTo(piece.end);
                html_ += "</em><br />";
                break;
            case DocxInline::Kind::Link:
                writeLink(hints.links[links], partId(text, "link", links));
                ++links;
                break;
            }
        }
    }

    static std::string partId(const Text& text, const char* kind, std::size_t number) {
        return text.id() + '_' + kind + std::to_string(number);
    }

    void writeFormatted(const DocxInline& piece) {
        for (std::size_t format = 0; format < DocxFormatCount; ++format) {
            if (piece.formats[format])
                html_ += formatMarkup[format].open;
        }
        spans_.writeUpTo(piece.end);
        for (std::size_t format = DocxFormatCount; format-- > 0;) {
            if (piece.formats[format])
                html_ += formatMarkup[format].close;
        }
    }

    void writePicture(const DocxPicture& picture, const std::string& id) {
        if (!picture.file)
            return;
        html_ += "<br/><span id=\"" + id + "\" class=\"img_span\"><img";
        writeAttribute("alt", picture.description);
        html_ += " src=\"";
        if (const auto bytes = readWhole(document_.load(*picture.file))) {
            html_ += "data:" + getMediaTypeFromExtension(toLower(picture.file->href)) + ";base64,";
            html_ += base64Encode(*bytes);
        }
        html_ += "\"/></span><br />";
    }

    /// The anchor is empty. The link's text follows it as ordinary runs, and the page script acts on its attributes.
    void writeLink(const DocxLink& link, const std::string& id) {
        const bool external = !link.address.empty();
        html_ += "<a id=\"" + id + "\" href=\"#\"";
        writeAttribute("class", link.target ? "ust_internalLink" : external ? "ust_externalLink" : "ust_ignoreLink");
        writeAttribute("section", sectionId_);
        writeAttribute("alt", link.target ? link.label : link.address);
        if (link.target) {
            writeAttribute("target_id", link.target->id());
            writeAttribute("target_section", sectionId_);
        } else if (external) {
            writeAttribute("link", link.address);
        }
        html_ += "></a>";
    }

    void writeAttribute(std::string_view name, std::string_view value) {
        html_.append(" ").append(name).append("=\"");
        appendXmlEscaped(html_, value);
        html_ += '"';
    }

    Document& document_;
    const std::string& sectionId_;
    std::string html_;
    DocxSpanWriter spans_;
};

} // namespace

std::vector<DocxPage> paginateDocx(const Document& document) {
    SyncItem* const first = document.sections.front().mainSeq->firstChild();
    std::vector<DocxPage> pages{{first}};
    int counted = 0;
    for (SyncItem* item = first; item; item = item->nextSibling()) {
        const DocxRenderHints* hints = hintsOf(item);
        const int before = counted++;
        if (hints && !hints->list && before >= (hints->isHeading ? itemsBeforeBreakAtHeading : itemsBeforeBreak)) {
            pages.back().end = item;
            pages.push_back({item});
            counted = 0;
        }
    }
    return pages;
}

std::string writeDocxPage(Document& document, const DocxPage& page, bool wordSpans) {
    return PageWriter(document, wordSpans).write(page);
}

} // namespace ust
