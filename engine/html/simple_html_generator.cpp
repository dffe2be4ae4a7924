#include "html/simple_html_generator.h"

#include "document/inline_elements.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "html/epub3_element_writer.h"
#include "html/fragment_markup.h"
#include "html/safe_markup.h"
#include "loaders/xhtml.h"

namespace ust {
namespace {

using RenderHint = HTMLGenerator::RenderHint;

const xhtml::TextOnPage* onPageOf(const Text& text) {
    return text.getGenericData<xhtml::TextOnPage>();
}

/// Whether the text goes on the heading before it, within the heading's element.
bool continuesHeading(const Text& text) {
    const xhtml::TextOnPage* onPage = onPageOf(text);
    return onPage && onPage->inHeading;
}

/// Writes the texts of one page.
class TextWriter {
public:
    TextWriter(const SimpleHTMLGenerator& generator, Document& document, Markup& page, PageIdsInUse ids)
        : generator_(generator), document_(document), page_(page), ids_(ids) {}

    void write(const Text& text) {
        noteRunningOn(text);
        const bool inHeading = continuesHeading(text) && !openHeading_.empty();
        if (!inHeading) {
            closeHeading();
            placeInBlocks(text);
        }
        notRunningOnAtAnItemsStart(text);
        if (const xhtml::TextOnPage* onPage = onPageOf(text); onPage && !onPage->drawing.steps.empty())
            return writeDrawing(text, onPage->drawing, inHeading);
        if (inHeading)
            return writeInHeading(text);
        switch (const RenderHint hint = generator_.renderHint(text)) {
        case RenderHint::Heading1:
        case RenderHint::Heading2:
        case RenderHint::Heading3:
        case RenderHint::OtherHeading:
            return writeHeading(text, std::to_string(static_cast<int>(hint) + 1));
        case RenderHint::PageNumber:
            return writePageNumber(text);
        case RenderHint::Image:
            return writeImage(text);
        case RenderHint::List:
            return openList(text);
        case RenderHint::ListItem:
            return writeItem(text);
        default:
            if (isTablePart(text, hint))
                return writeTablePart(text, hint);
            return writeOther(text);
        }
    }

    void startPage() {
        openLists_.clear();
        openTables_.clear();
        itemStarts_ = false;
        openHeading_.clear();
        previousFile_.reset();
    }

    /// Ends what the page's last text left open.
    void finishPage() {
        closeHeading();
        closeTablesTo(0);
        closeListsTo(0);
    }

    /// Whether the text may fill pages and is shown as a block of paragraphs, which pages may then divide between
    /// them. One that stands as a heading, a page number or a list's item is shown so too, as none that long is one. A
    /// narrated book's texts, which may share an element, each show it once, under one id.
    bool isDivisible(const Text& text) const {
        return generator_.mayFillPages(text) && !generator_.isNarrated() &&
               generator_.renderHint(text) != RenderHint::Image && !text.isFormula() && text.element != "object" &&
               !onPageOf(text);
    }

    /// Such a text's paragraphs from `from` up to `to`, where null is its start and its end, as `write` shows them.
    void writePart(const Text& text, const TextFragment* from, const TextFragment* to) {
        noteRunningOn(text);
        runsOn_ = runsOn_ && !from;
        closeHeading();
        placeInBlocks(text);
        notRunningOnAtAnItemsStart(text);
        if (const RenderHint hint = generator_.renderHint(text); isTablePart(text, hint))
            return writeTablePart(text, hint, from, to);
        writeBlock(harmlessElementName(text.attributes["override-container-type"], "div"), text, from, to);
    }

private:
    /// An inline element's text, such as a link's or the words after it, goes on in the line of the text before it on
    /// the page, as in the book's paragraph, where the engine reads on from it too. The page script moves it there; a
    /// narrated book's texts keep the lines that its reading marks.
    void noteRunningOn(const Text& text) {
        runsOn_ = previousFile_ && runsOnFrom(*previousFile_, text);
        afterLineBreak_ = previousFile_ == text.srcFile && std::exchange(previousBreaksLine_, text.breaksLineAfter);
        previousFile_ = text.srcFile;
    }

    /// Whether the text goes on in the line of the text before it, which is of this file. DTBook's sentences that begin
    /// no block are those of one paragraph or item, as HTML's are.
    bool runsOnFrom(const CompactString& file, const Text& text) const {
        return !generator_.isNarrated() && file == text.srcFile && !text.beginsBlock &&
               (showsInItsLine(text.element) || text.element == "sent");
    }

    /// The first text of an item has no line in it to go on in, and those after it go on in its line. A link's is left
    /// as it is, as its name would take in their words.
    void notRunningOnAtAnItemsStart(const Text& text) {
        const bool startsItem = std::exchange(itemStarts_, false);
        runsOn_ = runsOn_ && !(startsItem && text.element != "a");
    }

    /// Marks the start tag of a text that goes on in the line before it, and of one that the book broke the line
    /// before, which the page script breaks where it moves the text into that line.
    std::string runningOnMark() const {
        return std::string(runsOn_ ? R"( data-runs-on="")" : "") + (afterLineBreak_ ? R"( data-breaks-line="")" : "");
    }

    /// Leaves the start tag open.
    Markup& open(std::string_view element, const Text& text, std::string_view className) {
        page_ << "<" << element;
        writeTextId(page_, ids_, text, generator_.isNarrated());
        page_.attribute("section", text.srcFile) << makeDirAttribute(text);
        return page_.attribute("class", className);
    }

    void writeContent(std::string_view tag, const Text& text, bool markWords, std::string_view fallback) {
        if (!applyFragments(tag, text, page_, markWords))
            page_ << Escaped{fallback};
    }

    /// Left open for the texts that go on it: a picture or a drawing in a heading is part of it, and names it.
    void writeHeading(const Text& text, const std::string& level) {
        openHeading_ = "h" + level;
        open(openHeading_, text, "heading_level_" + level) << ">";
        writeContent("span", text, generator_.markWords, text.shownContent());
    }

    void closeHeading() {
        if (!openHeading_.empty())
            page_ << "</" << openHeading_ << ">";
        openHeading_.clear();
    }

    /// As the book's own markup is written. In a heading, the words that speech reads for it follow it, as they
    /// follow a picture.
    void writeDrawing(const Text& text, const HTMLDom& drawing, bool inHeading) {
        if (!text.manifestItem)
            return;
        page_ << (inHeading ? "" : "<p>");
        // Its addresses are resolved as a picture's are.
        const Section* section = Document::getSection(text);
        Epub3ElementWriter writer(document_, *text.manifestItem, section ? section->basePath : "", page_,
                                  generator_.markWords, ids_);
        for (const HTMLDom::Step& step : drawing.steps) {
            if (step.entering)
                writer.enter(*step.element, inHeading && &step == &drawing.steps.front() ? &text : nullptr);
            else
                writer.leave();
        }
        page_ << (inHeading ? "" : "</p>");
    }

    /// Within the line of the heading.
    void writeInHeading(const Text& text) {
        if (generator_.renderHint(text) == RenderHint::Image) {
            writeSpokenWords(page_, &text, openPicture("span", text), generator_.markWords);
            page_ << "</span>";
            return;
        }
        open("span", text, "text").attribute("inner", text.element) << ">";
        writeContent("span", text, generator_.markWords, text.shownContent());
        page_ << "</span>";
    }

    void writePageNumber(const Text& text) {
        page_ << R"(<p class="page_p">)";
        open("span", text, "page_span") << ">";
        writeContent("span", text, true, text.shownContent());
        // Nothing follows it on a line of its own: an empty line, which the caret stops at, says nothing.
        page_ << "</span></p>";
    }

    /// Opens the element of a picture's text and writes the picture in it; gives the picture's description.
    const std::string& openPicture(std::string_view element, const Text& text) {
        const std::string& alternative = text.attributes["alt"];
        const Section* section = Document::getSection(text);
        open(element, text, "img_span") << ">";
        const std::string* given = text.attributes.getAttribute("alt");
        writeImageAt(page_, document_, given ? std::optional<std::string_view>(*given) : std::nullopt,
                     section ? section->basePath : "", text.attributes["src"], "/>");
        return alternative;
    }

    void writeImage(const Text& text) {
        const std::string& alternative = openPicture("p", text);
        page_ << "<br/> <em>";
        writeContent("span", text, generator_.markWords, alternative);
        page_ << "</em></p>";
    }

    void writeOther(const Text& text) {
        if (const std::string* formula = text.isFormula() ? text.attributes.getAttribute("original") : nullptr) {
            // A formula stands in its paragraph's line as a text of it: one that goes on in the line before it, and
            // one that the words after it go on in. A displayed one is drawn apart from the lines around it, within the
            // paragraph.
            page_ << R"(<div class="text" inner="math")" << runningOnMark() << ">";
            const std::string_view element = harmlessElementName(text.element, "span");
            constexpr std::string_view root = "<math>";
            if (text.attributes["display"] == "block" && formula->starts_with(root)) {
                page_ << R"(<math display="block">)";
                writeFormula(page_, std::string_view(*formula).substr(root.size()));
            } else {
                writeFormula(page_, *formula);
            }
            page_ << "<" << element;
            writeTextId(page_, ids_, text, generator_.isNarrated());
            page_.attribute("class", "mathAlt").attribute("section", text.srcFile);
            finishWithSentences(element, text);
            page_ << "</div>";
        } else if (const std::string* href = text.element == "a" ? text.attributes.getAttribute("href") : nullptr;
                   href && !isScriptAddress(*href) && text.manifestItem && !generator_.isNarrated()) {
            writeLink(text);
        } else if (text.element == "object") {
            page_ << "<object" << makeAttributeText(text, ids_.referringIn(text.srcFile));
            page_.attribute("section", text.srcFile);
            finishWithSentences("object", text);
        } else {
            writeBlock(harmlessElementName(text.attributes["override-container-type"], "div"), text);
        }
    }

    /// As a link of the book's own markup is shown, so that it is stepped to, named and followed as one is. A narrated
    /// book's texts may share the link's element, which the anchor's id would name for only one of them.
    void writeLink(const Text& text) {
        const HTMLDom::Element link{.name = "a", .attributes = text.attributes, .text = text.content};
        const Section* section = Document::getSection(text);
        Epub3ElementWriter writer(document_, *text.manifestItem, section ? section->basePath : "", page_,
                                  generator_.markWords, ids_);
        std::string holder = R"( inner="a")";
        holder += runningOnMark();
        writer.writeLink(link, text, holder);
        page_ << "</span>";
    }

    void finishWithSentences(std::string_view element, const Text& text) {
        page_ << " >";
        applyFragments("span", text, page_, false);
        page_ << "</" << element << ">";
    }

    void writeBlock(std::string_view container, const Text& text, const TextFragment* from = nullptr,
                    const TextFragment* to = nullptr) {
        // A listing's indentation and runs of spaces are its meaning: the page keeps them as the book wrote them, its
        // lines in one block, each ended by its own line break, as a book's own preformatted block is shown.
        const bool preformatted = text.inPreformattedBlock();
        const std::string_view paragraph =
            preformatted ? "span" : harmlessElementName(text.attributes["override-paragraph-type"], "p");
        open(container, text, "text").attribute("inner", text.element) << runningOnMark();
        if (preformatted)
            page_ << R"( data-preformatted="")";
        page_ << ">";
        if (!applyFragments(paragraph, text, page_, generator_.markWords, from, to) && !from)
            page_ << Escaped{text.shownContent()};
        page_ << "</" << container << ">";
    }

    /// Ends the tables, rows and cells that the text comes after, places it in its lists, and opens the tables, rows
    /// and cells that hold it on this page.
    void placeInBlocks(const Text& text) {
        if (runsOn_ && text.tableDepth == 0 && text.listDepth == 0)
            return;
        const RenderHint hint = generator_.renderHint(text);
        // A table's own text opens it, within the tables around it.
        const std::size_t around =
            hint == RenderHint::Table ? std::max<std::size_t>(text.tableDepth, 1) - 1 : text.tableDepth;
        closeTablesTo(around);
        if (!runsOn_ && !openTables_.empty() && openTables_.size() == around) {
            if (hint == RenderHint::TableRow || text.element == "caption")
                closeRow();
            else if (hint == RenderHint::TableCell)
                closeCell();
        }
        placeInLists(text);
        while (openTables_.size() < around) {
            openCell();
            page_ << "<table>";
            openTables_.push_back({openLists_.size()});
        }
        if (around > 0 && hint != RenderHint::TableRow && hint != RenderHint::TableCell && text.element != "caption")
            openCell();
        else if (hint == RenderHint::TableCell)
            openRow();
    }

    /// Whether the text is a table's, a caption's, a row's or a cell's own, which opens its element.
    bool isTablePart(const Text& text, RenderHint hint) const {
        return text.tableDepth > 0 && (hint == RenderHint::Table || hint == RenderHint::TableRow ||
                                       hint == RenderHint::TableCell || text.element == "caption");
    }

    /// A table's, a caption's, a row's or a cell's own text opens its element, with a header cell's kind and its spans
    /// kept. Its words from `from` up to `to` stand in it; a table's words stand as its caption, and a row's in a cell.
    void writeTablePart(const Text& text, RenderHint hint, const TextFragment* from = nullptr,
                        const TextFragment* to = nullptr) {
        const bool hasWords = !isBlank(text.content);
        if (text.element == "caption") {
            page_ << "<caption>";
            writeBlock("div", text, from, to);
            page_ << "</caption>";
            return;
        }
        const std::string_view element = hint == RenderHint::Table      ? "table"
                                         : hint == RenderHint::TableRow ? "tr"
                                         : text.element == "th"         ? "th"
                                                                        : "td";
        page_ << "<" << element;
        // A table or a row without words is no line of text: only a cell is.
        if (!hasWords)
            writeTextId(page_, ids_, text, generator_.isNarrated());
        if (!hasWords && hint == RenderHint::TableCell)
            page_.attribute("section", text.srcFile);
        page_ << makeDirAttribute(text);
        for (const char* span : {"colspan", "rowspan", "scope"})
            if (const std::string* value = hint == RenderHint::TableCell ? text.attributes.getAttribute(span) : nullptr)
                page_.attribute(span, *value);
        page_.attribute("inner", text.element) << ">";
        if (hint == RenderHint::Table) {
            openTables_.push_back({openLists_.size()});
            if (hasWords) {
                page_ << "<caption>";
                writeBlock("div", text, from, to);
                page_ << "</caption>";
            }
            return;
        }
        OpenTable& table = openTables_.back();
        table.rowIsOpen = true;
        if (hint == RenderHint::TableCell)
            table.openCell = element;
        if (!hasWords)
            return;
        if (hint == RenderHint::TableRow)
            openCell();
        writeBlock("div", text, from, to);
    }

    /// Opens a row in the innermost table, unless one is open.
    void openRow() {
        if (!openTables_.empty() && !std::exchange(openTables_.back().rowIsOpen, true))
            page_ << "<tr>";
    }

    /// Opens a cell in the innermost table, and a row for it, unless one is open.
    void openCell() {
        openRow();
        if (!openTables_.empty() && openTables_.back().openCell.empty()) {
            openTables_.back().openCell = "td";
            page_ << "<td>";
        }
    }

    void closeCell() {
        if (openTables_.empty())
            return;
        closeListsTo(std::min(openLists_.size(), openTables_.back().listsAround));
        if (const std::string_view cell = std::exchange(openTables_.back().openCell, {}); !cell.empty())
            page_ << "</" << cell << ">";
    }

    void closeRow() {
        closeCell();
        if (!openTables_.empty() && std::exchange(openTables_.back().rowIsOpen, false))
            page_ << "</tr>";
    }

    void closeTablesTo(std::size_t depth) {
        for (; openTables_.size() > depth; openTables_.pop_back()) {
            closeRow();
            page_ << "</table>";
        }
    }

    /// How many lists hold the text, as its loader tells; a list's or an item's own text stands in one, though its
    /// loader may not tell.
    std::size_t listsAround(const Text& text, RenderHint hint) const {
        return std::max<std::size_t>(text.listDepth, hint == RenderHint::List || hint == RenderHint::ListItem);
    }

    /// Ends the lists that the text comes after and opens those that hold it on this page, each with an item for it to
    /// stand in; a list's and an item's own texts open their own element. A text that runs on in the line of an item's
    /// text stays in that item where its loader tells of no list.
    void placeInLists(const Text& text) {
        if (runsOn_ && text.listDepth == 0)
            return;
        const RenderHint hint = generator_.renderHint(text);
        const std::size_t depth = listsAround(text, hint);
        const std::size_t around = hint == RenderHint::List ? depth - 1 : depth;
        // An item that began before the text, whose own text its loader left out, as a narrated book may.
        if (text.beginsItemAt > 0 && text.beginsItemAt <= around) {
            closeListsTo(text.beginsItemAt);
            // An item of a list that is still to open leaves the one around that list going on.
            if (openLists_.size() == text.beginsItemAt)
                closeItem();
        }
        closeListsTo(around);
        while (openLists_.size() < around) {
            openItem();
            const bool ordered = openLists_.size() < 16 && (text.orderedLists >> openLists_.size() & 1) != 0;
            const std::string_view list = ordered ? "ol" : "ul";
            page_ << "<" << list;
            if (ordered && openLists_.size() + 1 == text.listDepth)
                writeHeldListNumbers(text);
            page_ << R"( inner=")" << list << R"(">)";
            openLists_.push_back({list});
        }
        if (hint == RenderHint::ListItem)
            closeItem();
        else
            openItem();
    }

    /// The kind of number and the start of the innermost list around a text that opens it, as its loader tells them.
    void writeHeldListNumbers(const Text& text) {
        if (const std::string* kind = text.attributes.getAttribute("list-enum"))
            page_.attribute("style", "list-style-type:" + std::string(numberStyleNamed(*kind)) + ";");
        if (const std::string* start = text.attributes.getAttribute("list-from"))
            page_.attribute("start", *start);
    }

    void openItem() {
        if (!openLists_.empty() && !std::exchange(openLists_.back().itemIsOpen, true)) {
            page_ << R"(<li inner="li">)";
            itemStarts_ = true;
        }
    }

    void closeItem() {
        if (!openLists_.empty() && std::exchange(openLists_.back().itemIsOpen, false))
            page_ << "</li>";
    }

    void closeListsTo(std::size_t depth) {
        for (; openLists_.size() > depth; openLists_.pop_back()) {
            closeItem();
            page_ << "</" << openLists_.back().element << ">";
        }
    }

    /// Writes the start tag of a list's or an item's element. A text of one that has no words, as the element of one
    /// in markup has, names the element and holds no line of its own, which would be read as an empty item. The number
    /// that an ordered list starts at, and the one that an item takes, are the book's: HTML's "start" of a list and
    /// "value" of an item, and DTBook's "start" of a list; an item's start number is kept where its text gives one. An
    /// HTML list that counts down says so.
    void openListElement(std::string_view element, const Text& text, const std::string& style) {
        page_ << "<" << element;
        if (isBlank(text.content)) {
            writeTextId(page_, ids_, text, generator_.isNarrated());
            page_.attribute("section", text.srcFile) << makeDirAttribute(text);
        }
        if (!style.empty() && isSelfContainedStyle(style))
            page_.attribute("style", style + ";");
        if (element == "li") {
            const std::string& start = text.attributes["list-start"];
            if (!start.empty())
                page_.attribute("start", start);
            if (const std::string_view value = text.attributes.getAttributeOrDefault("value", start); !value.empty())
                page_.attribute("value", value);
        } else if (element == "ol") {
            if (const std::string* start = text.attributes.getAttribute("start"))
                page_.attribute("start", *start);
            if (text.attributes.getAttribute("reversed"))
                page_.attribute("reversed", "");
        }
        page_.attribute("inner", text.element) << ">";
    }

    /// As an ordered list where the book's markup or the list's kind, as DTBook's "type" gives it, says so.
    static std::string_view listElementOf(const Text& text) {
        return text.attributes["list-type"] == "ol" || isOrderedList(text.element, text.attributes) ? "ol" : "ul";
    }

    /// The kind of number that a numbered list is written with: DTBook's "enum" and HTML's "type", which name it alike.
    static std::string_view numberStyleOf(const Text& text) {
        const std::string* kind = text.attributes.getAttribute(text.element == "list" ? "enum" : "type");
        return numberStyleNamed(kind ? *kind : "");
    }

    static std::string_view numberStyleNamed(std::string_view kind) {
        constexpr std::pair<std::string_view, std::string_view> styles[] = {
            {"1", "decimal"}, {"a", "lower-alpha"}, {"A", "upper-alpha"}, {"i", "lower-roman"}, {"I", "upper-roman"}};
        const auto found = std::ranges::find(styles, kind, &std::pair<std::string_view, std::string_view>::first);
        return found == std::end(styles) ? "decimal" : found->second;
    }

    void openList(const Text& text) {
        const std::string_view list = listElementOf(text);
        std::string style = text.attributes["style"];
        if (style.empty())
            style = "list-style-type:" + std::string(text.attributes.getAttributeOrDefault(
                                             "list-style", list == "ol" ? numberStyleOf(text) : "disc"));
        openListElement(list, text, style);
        openLists_.push_back({list});
        // Words of its own, before its first item, are shown as an item's.
        if (!isBlank(text.content)) {
            openItem();
            writeBlock("div", text);
        }
    }

    void writeItem(const Text& text) {
        openListElement("li", text, text.attributes["style"]);
        if (!openLists_.empty())
            openLists_.back().itemIsOpen = true;
        itemStarts_ = isBlank(text.content);
        if (!itemStarts_)
            writeBlock("div", text);
    }

    struct OpenList {
        std::string_view element;
        bool itemIsOpen = false;
    };

    struct OpenTable {
        /// How many lists were open around it.
        std::size_t listsAround = 0;
        bool rowIsOpen = false;
        /// The element of its open cell, or empty.
        std::string_view openCell;
    };

    const SimpleHTMLGenerator& generator_;
    Document& document_;
    Markup& page_;
    PageIdsInUse ids_;
    /// Outermost first.
    std::vector<OpenList> openLists_;
    /// Outermost first.
    std::vector<OpenTable> openTables_;
    /// The name of the heading that the page's latest text left open, or empty.
    std::string openHeading_;
    /// The file of the page's latest text, none before the first.
    std::optional<CompactString> previousFile_;
    /// Whether the text being written goes on in the line before it.
    bool runsOn_ = false;
    /// Whether the book broke the line before the text being written, within its file, and after the latest text.
    bool afterLineBreak_ = false;
    bool previousBreaksLine_ = false;
    /// Whether the latest text opened an item and wrote nothing in it.
    bool itemStarts_ = false;
};

} // namespace

PagePtr SimpleHTMLGenerator::pageWithin(const Text& text, const TextFragment& fragment) const {
    const auto parts = pagesWithin_.find(&text);
    if (parts == pagesWithin_.end())
        return getManifestItem(text);
    const auto after =
        std::ranges::upper_bound(parts->second, fragment.offset, {}, &std::pair<std::uint32_t, std::size_t>::first);
    return pages()[std::prev(after)->second];
}

PagePtr SimpleHTMLGenerator::getManifestItem(const SyncItem& item) const {
    auto found = pageOfItem_.find(&item);
    if (const auto group = item.as<Text>() && found == pageOfItem_.end() && item.parent()
                               ? pagesOfGroups_.find(item.parent())
                               : pagesOfGroups_.end();
        group != pagesOfGroups_.end()) {
        const auto line = static_cast<std::uint32_t>(item.indexInParent());
        const auto after =
            std::ranges::upper_bound(group->second, line, {}, &std::pair<std::uint32_t, std::size_t>::first);
        return pages()[std::prev(after)->second];
    }
    // Several texts of a narrated book may point at one element, for which the index knows only the last.
    if (const Text* text = item.as<Text>(); text && found == pageOfItem_.end())
        found = pageOfItem_.find(document().syncIndex.find(text->srcFile, text->srcFragment()));
    return found == pageOfItem_.end() ? nullptr : pages()[found->second];
}

void SimpleHTMLGenerator::startPage(const std::string& family, std::size_t number) {
    const std::string name = "document_" + std::to_string(number);
    addPage(family + "_" + name, family + "/" + name + ".html", pageMediaType);
    pageIds_.startPage();
}

void SimpleHTMLGenerator::placeOnPage(const SyncItem& item) {
    pageOfItem_[&item] = pages().size() - 1;
}

std::size_t SimpleHTMLGenerator::breaksBefore(const Text& text, const std::string& previousFile, std::size_t textCount,
                                              std::size_t pageSize) const {
    const bool isHeading = renderHint(text) <= RenderHint::Heading3 || isOneOf(text.element, {"h1", "h2", "h3"});
    const bool startsFile = !previousFile.empty() && previousFile != text.srcFile;
    if ((isHeading && textCount > requiredNumTextNodesInDocument) || (respectNewSourceDocument && startsFile) ||
        pageSize > documentMaxSize)
        return 1;
    return std::ranges::count_if(textFilters, [&](const auto& filter) { return filter(text); });
}

void SimpleHTMLGenerator::generateHtml() {
    Markup measured(Markup::Mode::Measure);
    TextWriter writer(*this, document(), measured, PageIdsInUse::claiming(pageIds_));
    std::size_t textCount = 0;
    const auto startNextPage = [&] {
        startPage("simpleHTMLGenerator", pages().size());
        firstParts_.push_back(parts_.size());
        measured = Markup(Markup::Mode::Measure);
        writer.startPage();
        textCount = 0;
    };

    CompactString previousFile;
    const auto breakBefore = [&](const Text& text) {
        for (auto breaks = breaksBefore(text, previousFile, ++textCount, measured.size()); breaks > 0; --breaks) {
            ustLog(LogLevel::Info, "generateHtml", "Breaking page at text node number: %zu", textCount);
            startNextPage();
        }
        previousFile = text.srcFile;
    };
    const auto place = [&](const Text& text) {
        // A heading's element holds all that goes on it.
        if (!continuesHeading(text))
            breakBefore(text);
        placeOnPage(text);
        if (!writeDivided(writer, measured, text, startNextPage)) {
            writer.write(text);
            parts_.push_back({&text});
        }
    };

    startNextPage();
    document().traverseTexts(place, [&](const DeferredTexts& texts) { placeWaiting(texts, writer, breakBefore); });
    pageIds_.finish();
}

template <class Writer, class BreakBefore>
void SimpleHTMLGenerator::placeWaiting(const DeferredTexts& texts, Writer& writer, const BreakBefore& breakBefore) {
    SyncPool apart;
    TextFragment holder(0);
    texts.makeInto(apart, holder);
    std::uint32_t line = 0;
    holder.forEachChild<Text>([&](const Text& text) {
        breakBefore(text);
        const bool startsPart = parts_.empty() || parts_.back().group != &texts || firstParts_.back() == parts_.size();
        if (startsPart) {
            parts_.push_back({.group = &texts, .first = line, .last = line});
            pagesOfGroups_[&texts.group()].emplace_back(line, pages().size() - 1);
        }
        ++parts_.back().last;
        writer.write(text);
        ++line;
    });
}

template <class Writer, class StartPage>
bool SimpleHTMLGenerator::writeDivided(Writer& writer, const Markup& measured, const Text& text,
                                       const StartPage& startNextPage) {
    return writer.isDivisible(text) && divideText(
                                           text, measured.size(), "p", [&](const TextFragment&) { startNextPage(); },
                                           [&](const TextFragment* from, const TextFragment* to) {
                                               writer.writePart(text, from, to);
                                               parts_.push_back({&text, from, to});
                                           });
}

bool SimpleHTMLGenerator::divideText(
    const Text& text, std::size_t before, std::string_view tag,
    const std::function<void(const TextFragment& from)>& startPage,
    const std::function<void(const TextFragment* from, const TextFragment* to)>& writePart) {
    const std::vector<const TextFragment*> starts =
        pageStartsWithin(text, before, [&](const TextFragment& paragraph, const TextFragment* next) {
            Markup one(Markup::Mode::Measure);
            applyFragments(tag, text, one, markWords, &paragraph, next);
            return one.size();
        });
    if (starts.empty())
        return false;
    for (std::size_t part = 0; part <= starts.size(); ++part) {
        const TextFragment* from = part == 0 ? nullptr : starts[part - 1];
        const TextFragment* to = part < starts.size() ? starts[part] : nullptr;
        if (from) {
            ustLog(LogLevel::Info, "generateHtml", "Breaking page within a text of %zu bytes", text.content.size());
            startPage(*from);
        }
        writePart(from, to);
        placePartOnPage(text, from ? from->offset : 0);
    }
    return true;
}

void SimpleHTMLGenerator::writePage(std::size_t page, Markup& body) const {
    TextWriter writer(*this, document(), body, PageIdsInUse::reading(pageIds_));
    const std::size_t end = page + 1 < firstParts_.size() ? firstParts_[page + 1] : parts_.size();
    for (std::size_t index = firstParts_[page]; index < end; ++index) {
        const Part& part = parts_[index];
        if (part.group) {
            // Made now, where they still wait.
            std::uint32_t line = 0;
            part.group->group().forEachChild<Text>([&](const Text& text) {
                if (line >= part.first)
                    writer.write(text);
                return ++line < part.last;
            });
        } else if (part.from || part.to)
            writer.writePart(*part.text, part.from, part.to);
        else
            writer.write(*part.text);
        body.drainIfLarge();
    }
    writer.finishPage();
}

} // namespace ust
