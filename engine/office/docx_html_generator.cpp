#include "office/docx_html_generator.h"

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "html/fragment_markup.h"
#include "html/safe_markup.h"
#include "office/docx_render_hints.h"
#include "office/docx_spans.h"

#include <algorithm>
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

/// The hints of a table's element or of a paragraph, which are those of a plain paragraph where it keeps none; null for
/// any other item.
class HintsOf {
public:
    explicit HintsOf(const SyncItem& item) : hints_(item.as<SourceItem>()->getGenericData<DocxRenderHints>()) {
        if (const Text* text = item.as<Text>(); text && !hints_) {
            plain_ = DocxRenderHints::plainParagraph(DocxRenderHints::isInCell(item),
                                                     static_cast<std::uint32_t>(text->content.size()));
            hints_ = &plain_;
        }
    }
    HintsOf(const HintsOf&) = delete;
    HintsOf& operator=(const HintsOf&) = delete;

    explicit operator bool() const { return hints_ != nullptr; }
    const DocxRenderHints& operator*() const { return *hints_; }
    const DocxRenderHints* operator->() const { return hints_; }

private:
    const DocxRenderHints* hints_;
    DocxRenderHints plain_;
};

bool holdsWords(std::string_view content, std::size_t from, std::size_t to) {
    to = std::min(to, content.size());
    return from < to && std::ranges::any_of(content.substr(from, to - from), [](char c) { return !isSpace(c); });
}

/// A numbered list starts again when its numbering changes. Bullets need no such care.
bool belongTogether(const DocxListFacts& a, const DocxListFacts& b) {
    return a.listTag == b.listTag && (a.listTag == "ul" || a.numId == b.numId);
}

class PageWriter {
public:
    PageWriter(Document& document, Markup& page, bool wordSpans)
        : document_(document), sectionId_(document.sections.front().id), page_(page),
          spans_(page, sectionId_, wordSpans) {}

    void write(SyncItem* first, const SyncItem* end) {
        writeItems(first, end);
        spans_.writeIdMap();
    }

    /// The bytes of a paragraph from `begin` up to `end`, alone on a page, in its list if it is an item of one.
    void writePart(Text& text, const DocxRenderHints& hints, std::size_t begin, std::size_t end) {
        OpenLists lists;
        arrangeLists(lists, listOf(hints));
        page_ << "<" << hints.tag << ">";
        writeParagraph(text, hints, begin, end);
        page_ << "</" << hints.tag << ">";
        arrangeLists(lists, nullptr);
        spans_.writeIdMap();
    }

private:
    using OpenLists = std::vector<const DocxListFacts*>;

    /// Tables nest no deeper than the loader keeps them.
    void writeItems(SyncItem* first, const SyncItem* end) {
        OpenLists lists;
        bool afterCellParagraph = false;
        for (SyncItem* item = first; item != end; item = item->nextSibling()) {
            const HintsOf hints(*item);
            if (!hints || hints->continuesCellAbove)
                continue;
            arrangeLists(lists, listOf(*hints));
            // The paragraphs of a cell are spans, and would run into each other.
            const bool isCellParagraph = hints->tag == "span";
            if (std::exchange(afterCellParagraph, isCellParagraph) && isCellParagraph)
                page_ << "<br/>";
            page_ << "<" << hints->tag;
            if (!hints->columnSpan.empty())
                page_.attribute("colspan", hints->columnSpan);
            if (hints->rowSpan > 1)
                page_.attribute("rowspan", std::to_string(hints->rowSpan));
            page_ << ">";
            if (Text* text = item->as<Text>())
                writeParagraph(*text, *hints);
            else
                writeItems(item->firstChild(), nullptr);
            page_ << "</" << hints->tag << ">";
        }
        arrangeLists(lists, nullptr);
    }

    /// The list that the paragraph is an item of. A numbered heading stays a heading, with its number in its text.
    static const DocxListFacts* listOf(const DocxRenderHints& hints) {
        return hints.list && !hints.isHeading ? &*hints.list : nullptr;
    }

    /// Closes and opens lists so that the next item, which may be none of a list, stands in the right one.
    void arrangeLists(OpenLists& lists, const DocxListFacts* item) {
        const auto staysOpen = [item](const DocxListFacts& list) {
            return item && (list.level < item->level || (list.level == item->level && belongTogether(list, *item)));
        };
        for (; !lists.empty() && !staysOpen(*lists.back()); lists.pop_back())
            page_ << "</" << lists.back()->listTag << ">";
        // A level deeper than a word processor's nine stays in the deepest list.
        constexpr std::size_t deepestList = 9;
        if (!item || (!lists.empty() && lists.back()->level == item->level) || lists.size() == deepestList)
            return;

        lists.push_back(item);
        // Each item's number is part of its text, which the page shows and the reader hears as the word processor
        // writes it, so neither the list nor its items draw one of their own. A list without markers would no longer
        // be a list to a screen reader, so it says that it is one.
        page_ << "<" << item->listTag << R"( class="ust_labelled" role="list">)";
    }

    /// Of a paragraph shown on several pages, only the pieces within `begin` and `end` are written, and of those that
    /// go on beyond, only what is within. A piece without text of its own stands with the text after it.
    void writeParagraph(Text& text, const DocxRenderHints& hints, std::size_t begin = 0,
                        std::size_t end = std::string::npos) {
        spans_.beginParagraph(text, begin, end);
        std::size_t pictures = 0;
        std::size_t links = 0;
        std::size_t start = 0;
        // A picture starts a line of its own, and so does its description, but no empty line comes before either: the
        // caret stops at an empty line, which says nothing.
        bool atLineStart = true;
        for (const DocxInline& piece : hints.inlines) {
            const std::size_t from = std::exchange(start, piece.end);
            if (from == piece.end ? from < begin || from >= end : piece.end <= begin || from >= end) {
                pictures += piece.kind == DocxInline::Kind::Picture;
                links += piece.kind == DocxInline::Kind::Link;
                continue;
            }
            switch (piece.kind) {
            case DocxInline::Kind::Text:
                writeFormatted(piece);
                atLineStart = false;
                break;
            case DocxInline::Kind::Tab:
                // The gap is drawn before the tab's space, so that it encloses none of the sentence.
                page_ << R"(<span style="padding-left: 5em;"></span>)";
                writeFormatted(piece);
                atLineStart = false;
                break;
            case DocxInline::Kind::Break:
                spans_.writeUpTo(piece.end);
                page_ << "<br/>";
                atLineStart = true;
                break;
            case DocxInline::Kind::Picture: {
                // The first picture stands for the text, which has no span of its own when it has no words.
                spans_.closeSpans();
                const bool shown =
                    writePicture(hints.pictures[pictures],
                                 pictures == 0 ? text.id() : partId(text, "picture", pictures), atLineStart);
                ++pictures;
                const bool described =
                    holdsWords(text.content, std::max(from, begin), std::min<std::size_t>(piece.end, end));
                if (described)
                    page_ << "<em>";
                spans_.writeUpTo(piece.end);
                spans_.closeSpans();
                if (described)
                    page_ << "</em><br />";
                atLineStart = atLineStart || shown || described;
                break;
            }
            case DocxInline::Kind::Link:
                writeLink(hints.links[links], partId(text, "link", links));
                ++links;
                break;
            }
        }
        spans_.closeSpans();
    }

    static std::string partId(const Text& text, const char* kind, std::size_t number) {
        return text.id() + '_' + kind + std::to_string(number);
    }

    void writeFormatted(const DocxInline& piece) {
        if (piece.formats.any())
            spans_.closeSpans();
        for (std::size_t format = 0; format < DocxFormatCount; ++format) {
            if (piece.formats[format])
                page_ << formatMarkup[format].open;
        }
        spans_.writeUpTo(piece.end);
        if (piece.formats.any())
            spans_.closeSpans();
        for (std::size_t format = DocxFormatCount; format-- > 0;) {
            if (piece.formats[format])
                page_ << formatMarkup[format].close;
        }
    }

    /// Whether there was a picture to show.
    bool writePicture(const DocxPicture& picture, const std::string& id, bool atLineStart) {
        if (!picture.file)
            return false;
        ustLog(LogLevel::Error, "writeHtml", "Found image at: %s", picture.file->href.c_str());
        // The manifest has the kind of relationship where other books have a media type.
        const std::string mediaType = getMediaTypeFromExtension(toLower(picture.file->href));
        if (!atLineStart)
            page_ << "<br/>";
        page_ << "<span";
        page_.attribute("id", id).attribute("class", "img_span") << ">";
        // One that has no description and is not marked as only adorning the page is still a picture to be heard.
        const bool undescribed = picture.description.empty() && !picture.decorative;
        writeImage(page_, document_, undescribed ? std::nullopt : std::optional<std::string_view>(picture.description),
                   picture.file->href, mediaType.empty() ? "image" : mediaType, "/>");
        page_ << "</span><br />";
        return true;
    }

    /// The anchor is empty. The link's text follows it as ordinary runs, and the page script acts on its attributes
    /// and names the link by its "alt": its words and its pictures' descriptions, or else its address, which for a
    /// link within the document is the bookmark that it leads to; one that has nothing else to be named by, by where
    /// it leads, as a link of any page is.
    void writeLink(const DocxLink& link, const std::string& id) {
        const bool external = !link.target && !link.address.empty() && !isScriptAddress(link.address);
        const bool byWhereItLeads = link.isKnownByWhereItLeads();
        const bool byAddress = link.label.empty() && !byWhereItLeads && (external || link.target);
        page_ << "<a";
        page_.attribute("id", id);
        writeLinkAddress(page_, link.target || external ? link.address : "");
        page_.attribute("class", link.target ? "ust_internalLink" : external ? "ust_externalLink" : "ust_ignoreLink");
        page_.attribute("section", sectionId_);
        page_.attribute("alt", byAddress ? link.address : link.label);
        if (link.target)
            page_.attribute("target_id", link.target->id()).attribute("target_section", sectionId_);
        if (byWhereItLeads)
            writeWhereLinkLeads(page_, document_, *link.target);
        if (external || byAddress)
            page_.attribute("link", link.address);
        page_ << "></a>";
    }

    Document& document_;
    const std::string& sectionId_;
    Markup& page_;
    DocxSpanWriter spans_;
};

} // namespace

void DocxHTMLGenerator::generateHtml() {
    Markup measured(Markup::Mode::Measure);
    const auto startPageAt = [&](SyncItem* item, std::optional<Part> part) {
        startPage("simpleHTMLGenerator", firstItems_.size());
        firstItems_.push_back(item);
        parts_.push_back(part);
        measured = Markup(Markup::Mode::Measure);
    };

    SyncItem* const first = document().sections.front().mainSeq->firstChild();
    startPageAt(first, std::nullopt);
    int counted = 0;
    bool afterParts = false;
    for (SyncItem* item = first; item; item = item->nextSibling()) {
        const HintsOf hints(*item);
        const int before = counted++;
        // A page past its size ends too; within a list, which the next page starts again, only at twice its size. A
        // paragraph divided into pages has the last of them to itself.
        const bool isFull =
            hints && (std::exchange(afterParts, false) || measured.size() / (hints->list ? 2 : 1) > documentMaxSize);
        if (hints &&
            (isFull || (!hints->list && before >= (hints->isHeading ? itemsBeforeBreakAtHeading : itemsBeforeBreak)))) {
            startPageAt(item, std::nullopt);
            counted = 0;
        }
        if (Text* text = hints ? item->as<Text>() : nullptr; text && writeDivided(*text, measured, startPageAt)) {
            afterParts = true;
            continue;
        }
        PageWriter(document(), measured, markWords).write(item, item->nextSibling());
        item->traverse<Text>([this](const Text& text) { placeOnPage(text); });
    }
}

template <class StartPage>
bool DocxHTMLGenerator::writeDivided(Text& text, const Markup& measured, const StartPage& startPageAt) {
    const HintsOf hints(text);
    // The paragraph's pages are its own.
    const std::vector<const TextFragment*> starts =
        pageStartsWithin(text, 0, [&](const TextFragment& paragraph, const TextFragment* next) {
            Markup one(Markup::Mode::Measure);
            PageWriter(document(), one, markWords)
                .writePart(text, *hints, paragraph.offset, next ? next->offset : std::string::npos);
            return one.size();
        });
    if (starts.empty())
        return false;
    for (std::size_t part = 0; part <= starts.size(); ++part) {
        const Part shown{part == 0 ? 0 : starts[part - 1]->offset,
                         part < starts.size() ? starts[part]->offset : std::string::npos};
        // The page that was started at the paragraph shows its first part.
        if (part == 0 && firstItems_.back() == &text && measured.size() == 0)
            parts_.back() = shown;
        else
            startPageAt(&text, shown);
        if (part == 0)
            placeOnPage(text);
        placePartOnPage(text, static_cast<std::uint32_t>(shown.begin));
    }
    return true;
}

void DocxHTMLGenerator::writePage(std::size_t page, Markup& body) const {
    if (const std::optional<Part>& part = parts_[page]) {
        Text& text = *firstItems_[page]->as<Text>();
        PageWriter(document(), body, markWords).writePart(text, *HintsOf(text), part->begin, part->end);
        return;
    }
    const SyncItem* end = page + 1 < firstItems_.size() ? firstItems_[page + 1] : nullptr;
    PageWriter(document(), body, markWords).write(firstItems_[page], end);
}

} // namespace ust
