#include "loaders/xhtml.h"

#include "document/inline_elements.h"
#include "document/languages.h"
#include "foundation/identifiers.h"
#include "foundation/load_error.h"
#include "foundation/text.h"
#include "foundation/xml_parser.h"

namespace ust::xhtml {

namespace {

Text& makeText(SyncPool& pool, SyncIndex& index, const ManifestItem& item, const CompactString& file,
               CompactString element, XML::AttributeList attributes) {
    auto& text = pool.make<Text>();
    text.setId(attributes["id"]);
    text.setSrcFragmentToId();
    text.srcFile = file;
    text.manifestItem = &item;
    text.element = std::move(element);
    text.attributes = std::move(attributes);
    // The list grew as it was read, and the text keeps it as long as the book is open: a book may have a million.
    text.attributes.shrink_to_fit();
    index.set(item.href, text.srcFragment(), text);
    return text;
}

void appendCollapsed(std::string& out, std::string_view text) {
    bool afterSpace = false;
    for (const char c : text) {
        if (!isSpace(c) || !afterSpace)
            out += isSpace(c) ? ' ' : c;
        afterSpace = isSpace(c);
    }
}

class TextReader {
public:
    TextReader(Document& document, Seq& seq, const ManifestItem& item, const Options& options)
        : document_(document), seq_(seq), item_(item), options_(options) {}

    void onStart(std::string_view writtenName, XML::AttributeList& attributes) {
        // Words after its child join the latest text, as they do in any element.
        if (!open_.empty())
            open_.back().waiting.reset();
        OpenElement& element = open_.emplace_back(OpenElement{toLower(writtenName)});
        const std::string& name = element.name;
        noteBlockEdge(name);
        // A line break parts the words on its two sides as white space does.
        if (name == "br" && current_ && !isBlank(current_->content) && !inMath_ && drawings_ == 0)
            current_->spaceAfter = current_->breaksLineAfter = true;
        lists_ += isListElement(name);
        tables_ += name == "table";
        if (name == "li")
            items_.noteItem(lists_);
        // The root's language holds for the whole file, though nothing before the body is read.
        languages_.enter(attributes);
        if (name == "body") {
            bodyAttributes_ = attributes;
            return;
        }
        inTitle_ = !bodyAttributes_ && name == "title";
        inPre_ = inPre_ || name == "pre";
        inMath_ = inMath_ || name == "math";
        drawings_ += name == "svg";
        openHeadings_ += headingLevelOf(name) > 0;
        // A drawing's title and description name it to a screen reader, and are neither shown nor read as the book's
        // words.
        if (drawings_ > 0 && label_ == 0 && isOneOf(name, {"title", "desc"})) {
            label_ = open_.size();
            labelNames_ = name == "title";
        }
        // What a drawing that is kept holds makes no texts of its own: the drawing is shown whole.
        if (drawing_) {
            drawing_->onStart(name, attributes);
            return;
        }
        // A heading that is a drawing is spoken as its title, as a heading that is a picture is spoken as its
        // description.
        const bool inHeading = openHeadings_ > 0;
        if (bodyAttributes_ && name == "svg" && drawings_ == 1 && !inMath_ && (inHeading || options_.keepDrawings) &&
            (!options_.requireId || attributes.getAttribute("id"))) {
            XML::AttributeList drawn = options_.keepDrawings ? attributes : XML::AttributeList();
            Text& text = *(element.text = &addText(name, std::move(attributes)));
            if (inHeading) {
                drawingInHeading_ = &text;
                text.eventClass = Event::Class::Image;
                skippable_ = &text;
            }
            if (options_.keepDrawings)
                keepDrawing(text, std::move(drawn));
            return;
        }
        // A passage in another language is a text of its own, which is spoken in that language.
        const bool ownLanguage = languages_.changesAtInnermost();
        if (!bodyAttributes_ || label_ > 0 || !getsText(name, attributes, ownLanguage))
            return;

        // Nested this deep, an element that has only its generated id gets its text with words of its own before its
        // first child, if any: a file of a few kilobytes may hold a million empty elements, each inside the one before.
        if (open_.size() > deepestNesting && !hasTextOfItsOwn(name, attributes)) {
            element.waiting = std::move(attributes);
            return;
        }
        // The text keeps the attributes, which are read from it from here on.
        Text& text = *(element.text = &addText(name, std::move(attributes)));
        if (headingLevelOf(name) == 0)
            markIfInHeading(text);
        if (name == "object" && text.attributes["type"] == "application/pdf")
            document_.manifest.append({.href = text.attributes["data"], .mediaType = "image/pdf"});
        if (name == "img")
            text.content = text.attributes["alt"];
        if (name == "img" && heading_)
            heading_->label += text.content;
        if (name == "img" || name == "aside") {
            text.eventClass = Event::Class::Image;
            skippable_ = &text;
        }
        if (options_.collectLandmarks && headingLevelOf(name) > 0)
            openHeading(text);
        // A DTBook gives each page number an id, so that both readings of the file find it.
        if (options_.collectLandmarks && name == "pagenum")
            openPage(text);
    }

    void onCharacters(std::string_view characters) {
        if (inTitle_)
            title_ += characters;
        // As a picture's description does, a drawing's title names the heading that it stands in.
        if (label_ > 0 && labelNames_ && heading_)
            heading_->label += characters;
        if (label_ > 0 && labelNames_ && drawingInHeading_)
            appendCollapsed(drawingInHeading_->content, characters);
        if (drawing_)
            drawing_->onCharacters(characters);
        if (open_.empty() || !bodyAttributes_ || inMath_ || label_ > 0 ||
            isOneOf(open_.back().name, {"svg", "style", "script", "object"}))
            return;
        if (!isBlank(characters) && open_.back().waiting) {
            open_.back().text = &addText(open_.back().name, std::move(*open_.back().waiting));
            open_.back().waiting.reset();
            markIfInHeading(*open_.back().text);
        } else if (!isBlank(characters) && !currentTakesText()) {
            const bool inBody = open_.back().name == "body";
            open_.back().text =
                &addText(inBody ? "p" : open_.back().name, inBody ? *bodyAttributes_ : XML::AttributeList());
            markIfInHeading(*open_.back().text);
        }
        if (heading_)
            heading_->label += characters;
        if (page_)
            page_->label += characters;
        // A text whose words go on after a line break holds it within.
        if (current_ && !isBlank(characters))
            current_->breaksLineAfter = false;
        if (current_ && inPre_) {
            current_->content += characters;
        } else if (current_) {
            // Words on both sides of a block's edge are two words, though they share a text.
            if (edgeSinceWords_ && !isBlank(characters) && !current_->content.empty())
                appendCollapsed(current_->content, " ");
            appendCollapsed(current_->content, characters);
        }
        edgeSinceWords_ = edgeSinceWords_ && isBlank(characters);
    }

    void onEnd(std::string_view writtenName) {
        if (open_.empty())
            return;
        const OpenElement& element = open_.back();
        noteBlockEdge(element.name);
        if (drawing_)
            drawing_->onEnd(writtenName);
        if (drawing_ && element.text == keptDrawing_)
            endDrawing();
        if (current_ && current_->element == "a" && !current_->attributes.getAttribute("qvn-innerLen"))
            current_->attributes.emplace_back("qvn-innerLen", std::to_string(current_->content.size()));
        else if (current_ && current_->element == "object")
            current_->content = "View image";
        if (heading_ && element.text == heading_->item)
            closeHeading();
        if (page_ && element.text == page_->item) {
            normalizeWhitespace(page_->label, true);
            page_ = nullptr;
        }
        skippableEnded_ =
            skippableEnded_ || (skippable_ && (element.name == "img" || element.name == "aside" ||
                                               (element.name == "svg" && element.text == drawingInHeading_)));
        if (drawingInHeading_ && element.text == drawingInHeading_) {
            normalizeWhitespace(drawingInHeading_->content, true);
            drawingInHeading_ = nullptr;
        }
        inPre_ = inPre_ && element.name != "pre";
        inTitle_ = false;
        inMath_ = inMath_ && element.name != "math";
        drawings_ -= drawings_ > 0 && element.name == "svg";
        openHeadings_ -= openHeadings_ > 0 && headingLevelOf(element.name) > 0;
        lists_ -= lists_ > 0 && isListElement(element.name);
        tables_ -= tables_ > 0 && element.name == "table";
        label_ = label_ == open_.size() ? 0 : label_;
        currentIsOpen_ = currentIsOpen_ && element.text != current_;
        open_.pop_back();
        languages_.leave();
    }

    void closeHeading() {
        if (heading_)
            normalizeWhitespace(heading_->label, true);
        heading_ = nullptr;
    }

    /// A file that ends within a drawing ends the drawing.
    void endDrawing() {
        if (!drawing_)
            return;
        keptDrawing_->getGenericData<TextOnPage>()->drawing = drawing_->finish();
        normalizeWhitespace(keptDrawing_->content, true);
        drawing_.reset();
        keptDrawing_ = nullptr;
    }

    std::string title() {
        normalizeWhitespace(title_, true);
        return std::move(title_);
    }

private:
    struct OpenElement {
        std::string name;
        Text* text = nullptr;
        /// The attributes of one that gets its text only with its first words.
        std::optional<XML::AttributeList> waiting;
    };

    /// A block's start or end, outside a formula and a drawing, whose elements stand in their line whole.
    void noteBlockEdge(const std::string& name) {
        const bool edge = !inMath_ && drawings_ == 0 && setsBlocksApart(name);
        blockEdge_ = blockEdge_ || edge;
        edgeSinceWords_ = edgeSinceWords_ || edge;
    }

    /// Whether an element needs its text however empty it is: it shows something, lands a heading or a page, or has
    /// an id that the book gave it, which a link may lead to.
    bool hasTextOfItsOwn(const std::string& name, const XML::AttributeList& attributes) const {
        const std::string& id = attributes["id"];
        return !options_.generateIds || (!id.empty() && !id.starts_with(generatedPrefix_)) ||
               headingLevelOf(name) > 0 || isOneOf(name, {"img", "aside", "object", "a", "pagenum"});
    }

    bool getsText(const std::string& name, const XML::AttributeList& attributes, bool ownLanguage) const {
        if (options_.requireId && !attributes.getAttribute("id"))
            return false;
        if (headingLevelOf(name) > 0 ||
            isOneOf(name,
                    {"p",  "span", "a",       "b",   "i",   "em",  "ul",    "ol",     "list",   "li",      "td",
                     "th", "tr",   "caption", "sub", "sup", "img", "table", "strong", "object", "section", "pre"}))
            return true;
        return !inMath_ && (!attributes["id"].empty() || ownLanguage) && !isOneOf(name, {"svg", "style", "script"});
    }

    /// The drawing is written under the text's id, which it may not have of its own.
    void keepDrawing(Text& text, XML::AttributeList attributes) {
        const auto id = std::ranges::find(attributes, "id", &XML::AttributeList::value_type::first);
        if (id == attributes.end())
            attributes.emplace_back("id", text.srcFragment().str());
        else if (id->second.empty())
            id->second = text.srcFragment().str();
        text.addGenericData<TextOnPage>().inHeading = openHeadings_ > 0;
        keptDrawing_ = &text;
        drawing_.emplace();
        drawing_->onStart("svg", attributes);
    }

    void markIfInHeading(Text& text) {
        if (options_.keepDrawings && openHeadings_ > 0)
            text.addGenericData<TextOnPage>().inHeading = true;
    }

    /// Text in an element that has none of its own joins the latest text, unless that one's element has ended. With
    /// generated ids, a text of its own could not be matched to the page, and is made only when there is no other.
    bool currentTakesText() const { return current_ && (options_.generateIds || inPre_ || currentIsOpen_); }

    Text& addText(std::string element, XML::AttributeList attributes) {
        // Every text is made for the innermost open element, whose end is then the text's end. The texts of a file
        // share the copies of its name and, mostly, of the name of the element before.
        CompactString elementName =
            current_ && current_->element == element ? current_->element : CompactString(std::move(element));
        current_ = &makeText(document_.items, document_.syncIndex, item_, file_, std::move(elementName),
                             std::move(attributes));
        currentIsOpen_ = true;
        current_->beginsBlock = std::exchange(blockEdge_, false);
        // Within a preformatted block the words after an emphasis join the emphasis's text, with their line ends.
        current_->preformatted = inPre_;
        current_->listDepth = ListPlaces::clamped(lists_);
        current_->tableDepth = ListPlaces::clamped(tables_);
        current_->beginsItemAt = items_.take();
        current_->language = document_.languageTag(languages_.current());
        seq_.addChild(*current_);
        if (skippableEnded_) {
            skippable_->setSkipTarget(current_);
            skippable_ = nullptr;
            skippableEnded_ = false;
        }
        return *current_;
    }

    void openHeading(Text& text) {
        closeHeading();
        heading_ = &document_.headings.emplace_back(text.srcFragment(), Heading::Kind::Normal,
                                                    headingLevelOf(text.element), text.source());
        heading_->pointAt(text);
    }

    /// A DTBook's print page number: the page begins at it, and its words are the page's label.
    void openPage(Text& text) {
        page_ = &document_.pages.emplace_back(text.srcFragment(), text.source());
        page_->pointAt(text);
    }

    Document& document_;
    Seq& seq_;
    const ManifestItem& item_;
    const CompactString file_{item_.href};
    const std::string generatedPrefix_ = generatedIdPrefix(item_);
    const Options& options_;
    std::vector<OpenElement> open_;
    OpenLanguages languages_;
    /// Nothing until the body starts.
    std::optional<XML::AttributeList> bodyAttributes_;
    Text* current_ = nullptr;
    /// Whether the element of the latest text is open.
    bool currentIsOpen_ = false;
    /// Whether a block began or ended since the latest text began; the first text begins one.
    bool blockEdge_ = true;
    Heading* heading_ = nullptr;
    Page* page_ = nullptr;
    /// An image or aside that waits to learn what follows it.
    Text* skippable_ = nullptr;
    bool skippableEnded_ = false;
    bool inPre_ = false;
    bool inMath_ = false;
    /// How many drawings are open.
    std::size_t drawings_ = 0;
    /// The depth of the open title or description of a drawing; 0 outside one.
    std::size_t label_ = 0;
    /// Whether that is a title.
    bool labelNames_ = false;
    /// The text of the open outermost drawing that stands in a heading, which its title's words are.
    Text* drawingInHeading_ = nullptr;
    /// How many headings are open.
    std::size_t openHeadings_ = 0;
    /// How many lists are open.
    std::size_t lists_ = 0;
    /// How many tables are open.
    std::size_t tables_ = 0;
    /// Whether a block began or ended since the latest words.
    bool edgeSinceWords_ = false;
    ListPlaces items_;
    /// The open drawing that is kept with its text, and that text.
    std::optional<ElementTreeReader> drawing_;
    Text* keptDrawing_ = nullptr;
    bool inTitle_ = false;
    std::string title_;
};

} // namespace

std::string generatedIdPrefix(const ManifestItem& item) {
    return toIdentifier(item.id + "_gen_");
}

bool readEvents(XML::Handlers handlers, const ManifestItem& item, const StreamPtr& stream, const Options& options) {
    if (options.generateIds)
        handlers.idPrefix = generatedIdPrefix(item);
    const XML::Parsed parsed = options.parseAsXml ? XML::parseStream(stream, std::move(handlers))
                                                  : XML::parseHtmlFile(stream, std::move(handlers));
    if (parsed == XML::Parsed::Unreadable)
        setLoadError(options.parseAsXml ? LoadError::XmlBroken : LoadError::HtmlBroken);
    else if (parsed == XML::Parsed::Cut)
        reportDamagedPart(item.href);
    return parsed != XML::Parsed::Unreadable;
}

bool parse(Document& document, Seq& seq, const ManifestItem& item, const StreamPtr& stream, const Options& options,
           std::string* title) {
    TextReader reader(document, seq, item, options);
    const bool parsed = readEvents(XML::handlersOf(reader), item, stream, options);
    reader.closeHeading();
    reader.endDrawing();
    if (title)
        *title = reader.title();
    return parsed;
}

} // namespace ust::xhtml
