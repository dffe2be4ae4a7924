#include "office/docx_main_document.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/xml_parser.h"
#include "office/docx_math.h"
#include "office/docx_number_formats.h"
#include "office/docx_paragraph.h"

#include <charconv>
#include <utility>

namespace ust {
namespace {

using XML::AttributeList;

/// Those that make an element of the page of their own, and the element that each makes, in the order of their names.
constexpr std::pair<std::string_view, std::string_view> pageElements[] = {
    {"w:br", "br"},  {"w:drawing", "span"}, {"w:hyperlink", "a"}, {"w:p", "p"},   {"w:r", "span"},
    {"w:t", "span"}, {"w:tbl", "table"},    {"w:tc", "td"},       {"w:tr", "tr"},
};

/// For whoever looks into a document that reads badly: once a process, since the list never changes.
void logPageElements() {
    [[maybe_unused]] static const bool logged = [] {
        constexpr char tag[] = "initSyncElementMap";
        ustLog(LogLevel::Error, tag, "Supported word elements:");
        for (const auto& [element, html] : pageElements)
            ustLog(LogLevel::Error, tag, "%.*s -> %.*s", int(element.size()), element.data(), int(html.size()),
                   html.data());
        return true;
    }();
}

/// Tables nested deeper than this are read as paragraphs of the deepest cell that is kept, in their order: a page
/// could not lay them out, nor a reader follow them, though a file may nest them to any depth.
constexpr int deepestTable = 32;

/// The HTML element for an element of a table; empty for any other.
std::string_view tableTag(std::string_view name) {
    return name == "w:tbl" ? "table" : name == "w:tr" ? "tr" : name == "w:tc" ? "td" : "";
}

DocxRenderHints* hintsOf(SyncItem* item) {
    auto* source = item ? item->as<SourceItem>() : nullptr;
    return source ? source->getGenericData<DocxRenderHints>() : nullptr;
}

/// Tracked changes keep what the document said before.
bool holdsEarlierVersion(std::string_view name) {
    return isOneOf(name, {"w:del", "w:moveFrom", "w:rPrChange", "w:pPrChange"});
}

bool isOn(const std::string& value) {
    return isOneOf(value, {"", "1", "true", "on"});
}

char32_t readHex(std::string_view text) {
    std::uint32_t code = 0;
    std::from_chars(text.data(), text.data() + text.size(), code, 16);
    return code;
}

/// Text that the word processor hides, also from print.
bool hides(std::string_view name) {
    return isOneOf(name, {"w:vanish", "w:specVanish", "w:webHidden"});
}

void applyFormat(std::string_view name, const AttributeList& attributes, DocxFormats& formats) {
    static constexpr std::pair<std::string_view, DocxFormat> switches[] = {
        {"w:b", DocxBold},
        {"w:i", DocxItalic},
        {"w:dstrike", DocxDoubleStrike},
        {"w:strike", DocxStrike},
        {"w:smallCaps", DocxSmallCaps},
        {"w:caps", DocxCaps},
    };
    const std::string& value = attributes["w:val"];
    if (name == "w:u") {
        formats[DocxUnderline] = !isOneOf(value, {"", "none"});
    } else if (name == "w:vertAlign") {
        formats[DocxSubscript] = value == "subscript";
        formats[DocxSuperscript] = value == "superscript";
    }
    for (const auto& [element, format] : switches) {
        if (name == element)
            formats[format] = isOn(value);
    }
}

class MainDocumentParser {
public:
    MainDocumentParser(Document& document, const ManifestItem& part, const DocxRelationships& relationships,
                       const WordStyles& styles, const DocxNumbering& numbering)
        : document_(document), part_(part), relationships_(relationships), styles_(styles), listCounter_(numbering),
          numbering_(numbering), container_(&document.makeMainSeq(document.addSection(part.href, &part))) {}

    void startElement(std::string_view name, const AttributeList& attributes);
    void endElement(std::string_view name);
    void characters(std::string_view text);
    void finish();

private:
    /// A link to a bookmark, which may come later.
    struct InternalLink {
        std::size_t index;
        std::string bookmark;
        DocxRenderHints* hints = nullptr;
    };

    bool skips(std::string_view name);
    /// Whether the formula that is being read, or one that the element starts, takes the element.
    bool formulaTakes(std::string_view name) const;
    void startInParagraph(std::string_view name, const AttributeList& attributes);
    void startInRun(std::string_view name, const AttributeList& attributes);
    bool runIsHidden() const;
    void countLanguage(std::string_view text);
    void startLink(const AttributeList& attributes);
    void startTableElement(std::string_view name);
    void endTableElement(std::string_view name);
    /// Notes a row that heads its table, the grid's columns that a row leaves out before its first cell, how many
    /// columns a cell spans, and a cell merged with those above or below it.
    void describeTablePart(std::string_view name, const AttributeList& attributes);
    void mergeCell(const std::string& merge);
    void endParagraph();
    void keepParagraph(const DocxStyle& style, std::optional<DocxListFacts> list);
    void endPage();
    const ManifestItem* related(const std::string& id) const;

    Document& document_;
    const ManifestItem& part_;
    const CompactString partName_{part_.href};
    const DocxRelationships& relationships_;
    const WordStyles& styles_;
    DocxListCounter listCounter_;
    const DocxNumbering& numbering_;

    /// The section's root, or the open table, row or cell.
    SyncItem* container_;
    int openTables_ = 0;
    /// A cell that merges with those below it, from the row where the merge starts.
    struct MergedCell {
        Seq* cell = nullptr;
        /// The last row merged into it, and the grid's columns that it spans.
        int lastRow = 0;
        int columns = 1;
    };
    /// What each kept table that is open has read of its grid so far.
    struct OpenTable {
        Seq* row = nullptr;
        int rowIndex = -1;
        /// The first column of the grid that the next cell takes.
        int column = 0;
        Seq* cell = nullptr;
        int cellColumn = 0;
        int cellColumns = 1;
        /// By the grid's column where each starts.
        std::unordered_map<int, MergedCell> merges;
    };
    std::vector<OpenTable> tableGrids_;
    /// The open elements of tables nested too deep, which are the innermost open elements of tables.
    int flattenedTableElements_ = 0;
    DocxParagraph paragraph_;
    DocxMath math_;
    /// The paragraphs that were open when the formula that is being read started.
    std::size_t formulaDepth_ = 0;
    struct Run {
        DocxFormats formats;
        /// As the run says itself, or its character style.
        std::optional<bool> hidden;
        bool styleHidden = false;
        /// Where it is a symbol font, whose characters are read as the symbols that it draws.
        std::string font;
        /// As the run says itself, and as its character style does.
        DocxLanguages languages;
        DocxLanguages styleLanguages;
        /// It says that its text is of a right-to-left or other complex script.
        bool complexScript = false;
    };
    /// For each open paragraph, its open run. There are several inside a text box.
    std::vector<std::optional<Run>> openParagraphs_;
    /// For each open paragraph, whether its style hides its text.
    std::vector<bool> paragraphHidden_;
    /// How many bytes of the paragraph's text are in each language, in the order met.
    std::vector<std::pair<std::string, std::size_t>> languageBytes_;
    bool inText_ = false;
    int skippedDepth_ = 0;
    /// For each open choice between alternatives, whether one has been read.
    std::vector<bool> alternativeTaken_;

    /// Those met since the last paragraph that was kept. They all lead to the next.
    std::vector<std::string> pendingBookmarks_;
    std::unordered_map<std::string, const Text*> bookmarks_;
    std::vector<InternalLink> paragraphLinks_;
    std::vector<InternalLink> links_;

    const Text* firstText_ = nullptr;
    const Text* pageStart_ = nullptr;
    bool pageHasText_ = false;
    std::vector<const Text*> pageStarts_;
};

bool MainDocumentParser::skips(std::string_view name) {
    if (skippedDepth_ > 0 || holdsEarlierVersion(name))
        return true;
    if (alternativeTaken_.empty() || !isOneOf(name, {"mc:Choice", "mc:Fallback"}))
        return false;
    const bool taken = alternativeTaken_.back();
    alternativeTaken_.back() = true;
    return taken;
}

void MainDocumentParser::startElement(std::string_view name, const AttributeList& attributes) {
    if (skips(name)) {
        ++skippedDepth_;
        return;
    }
    // A paragraph of a text box inside a formula's run is read as a text box is elsewhere.
    if (name == "w:p") {
        paragraph_.breakUnlessAtLineStart();
        openParagraphs_.emplace_back();
        paragraphHidden_.push_back(styles_.findParagraphStyle({}).hidden);
        return;
    }
    // Inside a formula as outside one, what carries no text is noted, and the formula passes it over.
    const bool inFormula = formulaTakes(name);
    if (inFormula) {
        if (!math_.inFormula())
            formulaDepth_ = openParagraphs_.size();
        math_.start(name, attributes, paragraph_);
    }
    if (name == "mc:AlternateContent")
        alternativeTaken_.push_back(false);
    else if (name == "w:bookmarkStart")
        pendingBookmarks_.push_back(attributes["w:name"]);
    else if (name == "w:lastRenderedPageBreak")
        endPage();
    else if (inFormula)
        return;
    else if (!openParagraphs_.empty())
        startInParagraph(name, attributes);
    else if (isOneOf(name, {"w:tblHeader", "w:gridBefore", "w:gridSpan", "w:vMerge"}))
        describeTablePart(name, attributes);
    else if (!tableTag(name).empty())
        startTableElement(name);
}

void MainDocumentParser::startTableElement(std::string_view name) {
    openTables_ += name == "w:tbl";
    if (flattenedTableElements_ > 0 || openTables_ > deepestTable) {
        ++flattenedTableElements_;
        return;
    }
    const auto* row = hintsOf(container_);
    auto& sequence = document_.items.makeChild<Seq>(*container_);
    sequence.addGenericData<DocxRenderHints>().tag = name == "w:tc" && row && row->isHeaderRow ? "th" : tableTag(name);
    container_ = &sequence;
    if (name == "w:tbl") {
        tableGrids_.emplace_back();
    } else if (OpenTable& grid = tableGrids_.back(); name == "w:tr") {
        grid.row = &sequence;
        ++grid.rowIndex;
        grid.column = 0;
    } else {
        grid.cell = &sequence;
        grid.cellColumn = grid.column;
        grid.cellColumns = 1;
    }
}

namespace {

/// A count of the grid's columns as the file writes it; none where it is no such number.
std::optional<int> columnCount(const std::string& text) {
    constexpr int mostColumns = 1 << 16;
    int count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count < 0 || count > mostColumns)
        return std::nullopt;
    return count;
}

} // namespace

void MainDocumentParser::describeTablePart(std::string_view name, const AttributeList& attributes) {
    DocxRenderHints* hints = flattenedTableElements_ > 0 ? nullptr : hintsOf(container_);
    if (!hints)
        return;
    const std::string& value = attributes["w:val"];
    const bool inRow = hints->tag == "tr";
    const bool inCell = !inRow && hints->tag != "table" && !tableGrids_.empty() && tableGrids_.back().cell;
    if (name == "w:tblHeader" && inRow) {
        hints->isHeaderRow = isOn(value);
    } else if (name == "w:gridBefore" && inRow) {
        tableGrids_.back().column += columnCount(value).value_or(0);
    } else if (name == "w:gridSpan" && inCell) {
        if (const std::optional<int> count = columnCount(value)) {
            hints->columnSpan = value;
            tableGrids_.back().cellColumns = std::max(1, *count);
        }
    } else if (name == "w:vMerge" && inCell) {
        mergeCell(value);
    }
}

/// A cell that goes on the merge of the cell above it is part of that cell: its paragraphs, if it has any, follow that
/// cell's own. One that merges with no cell above, as where the cell above has other columns, stays a cell.
void MainDocumentParser::mergeCell(const std::string& merge) {
    OpenTable& grid = tableGrids_.back();
    // A cell says so once: one that said it again would take the merge over, and the cells below would go on with one
    // that is drawn nowhere.
    if (grid.cell->getGenericData<DocxRenderHints>()->continuesCellAbove)
        return;
    if (merge == "restart") {
        grid.merges[grid.cellColumn] = {grid.cell, grid.rowIndex, grid.cellColumns};
        return;
    }
    const auto above = grid.merges.find(grid.cellColumn);
    if (above == grid.merges.end() || above->second.lastRow != grid.rowIndex - 1 ||
        above->second.columns != grid.cellColumns) {
        grid.merges[grid.cellColumn] = {grid.cell, grid.rowIndex, grid.cellColumns};
        return;
    }
    above->second.lastRow = grid.rowIndex;
    ++above->second.cell->getGenericData<DocxRenderHints>()->rowSpan;
    grid.cell->getGenericData<DocxRenderHints>()->continuesCellAbove = true;
    container_ = above->second.cell;
}

bool MainDocumentParser::formulaTakes(std::string_view name) const {
    if (openParagraphs_.empty())
        return false;
    return math_.inFormula() ? openParagraphs_.size() == formulaDepth_ : math_.takes(name);
}

void MainDocumentParser::startInParagraph(std::string_view name, const AttributeList& attributes) {
    if (name == "w:r") {
        openParagraphs_.back().emplace();
    } else if (name == "w:hyperlink") {
        startLink(attributes);
    } else if (openParagraphs_.back()) {
        startInRun(name, attributes);
    } else if (name == "w:pStyle") {
        paragraphHidden_.back() = styles_.findStyle(attributes["w:val"]).hidden;
        if (openParagraphs_.size() == 1)
            paragraph_.styleId = attributes["w:val"];
    } else if (openParagraphs_.size() == 1) {
        if (name == "w:numId")
            paragraph_.numId = attributes["w:val"];
        else if (name == "w:ilvl")
            paragraph_.listLevel = attributes.getAttributeOrDefault("w:val", "0");
        else if (hides(name))
            // The paragraph's mark, and so its number.
            paragraph_.markHidden = isOn(attributes["w:val"]);
    }
}

void MainDocumentParser::startInRun(std::string_view name, const AttributeList& attributes) {
    Run& run = *openParagraphs_.back();
    const DocxFormats& formats = run.formats;
    if (hides(name)) {
        run.hidden = run.hidden.value_or(false) || isOn(attributes["w:val"]);
        return;
    }
    if (name == "w:rStyle") {
        run.styleHidden = styles_.findStyle(attributes["w:val"]).hidden;
        run.styleLanguages = styles_.findStyle(attributes["w:val"]).languages;
        return;
    }
    if (name == "w:lang") {
        run.languages = DocxLanguages::of(attributes);
        return;
    }
    if (name == "w:rtl" || name == "w:cs") {
        run.complexScript = run.complexScript || isOn(attributes["w:val"]);
        return;
    }
    if (name == "w:rFonts") {
        const std::string* font = attributes.getAttribute("w:ascii");
        run.font = font ? *font : attributes["w:hAnsi"];
        return;
    }
    if (runIsHidden())
        return;
    if (name == "w:t")
        inText_ = true;
    else if (name == "w:tab" || name == "w:ptab")
        paragraph_.addTab(formats);
    else if (name == "w:sym")
        paragraph_.addText(symbolCharacter(attributes["w:font"], readHex(attributes["w:char"])), formats);
    else if (name == "w:br" || name == "w:cr")
        paragraph_.addBreak();
    else if (name == "w:noBreakHyphen")
        paragraph_.addText("-", formats);
    else if (name == "w:drawing")
        paragraph_.beginDrawing();
    else if (name == "wp:docPr")
        // A picture without a description is described by its title, the other alternative text that Word keeps.
        paragraph_.describeDrawing(attributes["descr"].empty() ? attributes["title"] : attributes["descr"]);
    else if (name == "adec:decorative" && isOneOf(attributes["val"], {"1", "true"}))
        paragraph_.markDrawingDecorative();
    else if (name == "a:blip")
        paragraph_.setDrawingFile(related(attributes["r:embed"]));
    else
        applyFormat(name, attributes, run.formats);
}

bool MainDocumentParser::runIsHidden() const {
    const std::optional<Run>& run = openParagraphs_.back();
    return run && run->hidden.value_or(run->styleHidden || paragraphHidden_.back());
}

void MainDocumentParser::startLink(const AttributeList& attributes) {
    const std::string& anchor = attributes["w:anchor"];
    if (const ManifestItem* address = related(attributes["r:id"]))
        paragraph_.beginLink(anchor.empty() ? address->href : address->href + '#' + anchor);
    else
        paragraphLinks_.push_back({paragraph_.beginLink({}), anchor});
}

const ManifestItem* MainDocumentParser::related(const std::string& id) const {
    const auto found = relationships_.find(id);
    return found == relationships_.end() ? nullptr : found->second;
}

void MainDocumentParser::characters(std::string_view text) {
    // Character data between the elements of the body, as indented XML has, belongs to no paragraph.
    if (skippedDepth_ > 0 || openParagraphs_.empty())
        return;
    if (math_.inFormula() && openParagraphs_.size() == formulaDepth_)
        math_.characters(text);
    else if (const std::optional<Run>& run = openParagraphs_.back(); inText_ && !runIsHidden()) {
        // A run of a hundred megabytes is copied only where its font draws other characters.
        if (run && isSymbolFont(run->font))
            paragraph_.addText(inSymbolFont(run->font, text), run->formats);
        else
            paragraph_.addText(text, run ? run->formats : DocxFormats());
        countLanguage(text);
    }
}

void MainDocumentParser::countLanguage(std::string_view text) {
    const std::optional<Run>& run = openParagraphs_.back();
    const DocxLanguages paragraph =
        styles_.findParagraphStyle(paragraph_.styleId).languages.over(styles_.defaultLanguages());
    const DocxLanguages languages = run ? run->languages.over(run->styleLanguages).over(paragraph) : paragraph;
    const std::string& language = languages.forText(text, run && run->complexScript);
    const auto counted = std::ranges::find(languageBytes_, language, &std::pair<std::string, std::size_t>::first);
    if (counted == languageBytes_.end())
        languageBytes_.emplace_back(language, text.size());
    else
        counted->second += text.size();
}

void MainDocumentParser::endElement(std::string_view name) {
    if (skippedDepth_ > 0) {
        --skippedDepth_;
        return;
    }
    inText_ = false;
    const bool inFormula = formulaTakes(name);
    if (inFormula)
        math_.end(name, paragraph_);
    if (name == "mc:AlternateContent")
        alternativeTaken_.pop_back();
    else if (inFormula)
        return;
    else if (name == "w:p")
        endParagraph();
    else if (name == "w:r" && !openParagraphs_.empty())
        openParagraphs_.back().reset();
    else if (name == "w:hyperlink" && !openParagraphs_.empty())
        paragraph_.endLink();
    else if (openParagraphs_.empty() && !tableTag(name).empty())
        endTableElement(name);
}

void MainDocumentParser::endTableElement(std::string_view name) {
    openTables_ -= name == "w:tbl";
    if (flattenedTableElements_ > 0) {
        --flattenedTableElements_;
        return;
    }
    container_ = container_->parent();
    if (name == "w:tbl") {
        tableGrids_.pop_back();
    } else if (OpenTable& grid = tableGrids_.back(); name == "w:tc") {
        // The paragraphs of a cell merged with the one above were that cell's.
        container_ = grid.row;
        grid.column += grid.cellColumns;
        grid.cell = nullptr;
    }
}

void MainDocumentParser::endParagraph() {
    openParagraphs_.pop_back();
    paragraphHidden_.pop_back();
    if (!openParagraphs_.empty())
        return paragraph_.breakUnlessAtLineStart();

    const DocxStyle& style = styles_.findParagraphStyle(paragraph_.styleId);
    // A paragraph's own numbering takes the place of its style's, and "0" numbers nothing.
    const bool ownNumbering = !paragraph_.numId.empty();
    const std::string& numId = ownNumbering ? paragraph_.numId : style.numId;
    std::string level = paragraph_.listLevel;
    if (level.empty() && !ownNumbering)
        level = style.numLevel;
    if (level.empty())
        level = numbering_.findStyleLevel(numId, paragraph_.styleId);
    std::optional<DocxListFacts> list = listCounter_.count(numId, level.empty() ? "0" : level);
    // The number is drawn in the paragraph mark's format, and is hidden with it.
    if (list && !paragraph_.markHidden && !style.hidden && !paragraph_.isEmpty())
        paragraph_.addLabel(list->label);
    if (!paragraph_.isEmpty() && !style.isTableOfContents)
        keepParagraph(style, std::move(list));
    paragraph_ = {};
    math_ = {};
    paragraphLinks_.clear();
    languageBytes_.clear();
}

void MainDocumentParser::keepParagraph(const DocxStyle& style, std::optional<DocxListFacts> list) {
    auto& text = document_.items.makeChild<Text>(*container_);
    const bool inCell = DocxRenderHints::isInCell(text);
    // Every paragraph's link is its part's name and its id, which it makes when asked for, and the name is kept once.
    text.srcFile = partName_;
    text.setSrcFragmentToId();
    text.setSrcToSource();
    text.manifestItem = &part_;
    document_.syncIndex.set(part_.href, text.id(), text);

    // A text has one language: that of most of its letters.
    if (const auto most = std::ranges::max_element(languageBytes_, {}, &std::pair<std::string, std::size_t>::second);
        most != languageBytes_.end())
        text.language = document_.languageTag(most->first);

    DocxRenderHints made = paragraph_.moveInto(text);
    made.list = std::move(list);
    made.isHeading = style.headingLevel > 0;
    made.tag = made.isHeading ? "h" + std::to_string(style.headingLevel) : made.list ? "li" : inCell ? "span" : "p";
    if (made.isHeading) {
        document_.headings.emplace_back(text.id(), style.isTitle ? Heading::Kind::Title : Heading::Kind::Normal,
                                        style.headingLevel, text.src(), text.content);
    }
    // Only a paragraph with links has any to resolve, and it is never plain.
    DocxRenderHints* const hints = made.isPlainParagraph(inCell, static_cast<std::uint32_t>(text.content.size()))
                                       ? nullptr
                                       : &text.addGenericData(std::move(made));

    for (std::string& bookmark : std::exchange(pendingBookmarks_, {}))
        bookmarks_.try_emplace(std::move(bookmark), &text);
    for (InternalLink& link : paragraphLinks_)
        links_.push_back({link.index, std::move(link.bookmark), hints});
    if (!firstText_)
        firstText_ = &text;
    if (!std::exchange(pageHasText_, true))
        pageStart_ = &text;
}

/// A page without a text of its own starts where the one before it does.
void MainDocumentParser::endPage() {
    pageStarts_.push_back(pageStart_);
    pageHasText_ = false;
}

void MainDocumentParser::finish() {
    for (const InternalLink& link : links_) {
        const auto found = bookmarks_.find(link.bookmark);
        if (found == bookmarks_.end())
            continue;
        DocxLink& resolved = link.hints->links[link.index];
        resolved.target = found->second;
        resolved.address = '#' + link.bookmark;
    }

    if (!firstText_)
        return;
    if (pageHasText_)
        endPage();
    for (const Text* start : pageStarts_) {
        const std::string number = std::to_string(document_.pages.size() + 1);
        document_.pages.emplace_back("page " + number, (start ? start : firstText_)->src(), number);
    }
}

} // namespace

XML::Parsed parseMainDocument(Document& document, const ManifestItem& part, const DocxRelationships& relationships,
                              const WordStyles& styles, const DocxNumbering& numbering) {
    logPageElements();
    MainDocumentParser parser(document, part, relationships, styles, numbering);
    const XML::Parsed parsed = XML::parseStream(
        document.load(part), {.onStart = std::bind_front(&MainDocumentParser::startElement, &parser),
                              .onEnd = std::bind_front(&MainDocumentParser::endElement, &parser),
                              .onCharacters = std::bind_front(&MainDocumentParser::characters, &parser)});
    parser.finish();
    return parsed;
}

} // namespace ust
