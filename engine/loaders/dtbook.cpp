#include "loaders/dtbook.h"

#include "document/inline_elements.h"
#include "document/languages.h"
#include "foundation/host_io.h"
#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/xml_parser.h"
#include "loaders/content_texts.h"
#include "loaders/element_stack.h"
#include "loaders/element_words.h"

#include <set>

namespace ust {
namespace {

bool isInHead(const ElementStack& open) {
    return open.path().starts_with("dtbook/head/");
}

constexpr const char* parserTag = "DTBookParser";

/// For the lines about elements that an ordinary book has by the hundred: only the first element of each name is told,
/// and the rest are counted for one line at the end of the file.
class ElementNotes {
public:
    /// Such as "Elements without id".
    explicit ElementNotes(const char* what) : what_(what) {}

    /// Whether this is the first element of its name, whose line is to be logged.
    bool isFirst(const std::string& name) {
        const bool first = names_.insert(name).second;
        more_ += !first;
        return first;
    }

    void logMore(const ManifestItem& file) const {
        if (more_)
            ustLog(LogLevel::Warning, parserTag, "%s: %zu more in %s", what_, more_, file.href.c_str());
    }

private:
    const char* what_;
    std::set<std::string, std::less<>> names_;
    std::size_t more_ = 0;
};

constexpr const char* missingIdNotes = "Elements without id";

/// The texts that read an element again after other texts, by the text that is given the element's words.
using Rereadings = std::unordered_map<const Text*, std::vector<Text*>>;

/// A note is read where it is referred to and again in its place, each time by a text of its own, and each of them
/// shows the note's words. A run of texts that read one element in turn, as in a book narrated without its text, whose
/// phrases all point at the heading, shares the words once: the last text of each run gets them.
Rereadings findRereadings(const Document& document, std::map<std::string, TextsById>& files) {
    Rereadings rereadings;
    Text* previous = nullptr;
    std::string previousFragment;
    const auto endRun = [&] {
        if (!previous || previous->srcFile.empty())
            return;
        Text* const last = files[previous->srcFile][previousFragment];
        if (last != previous)
            rereadings[last].push_back(previous);
    };
    document.traverseAllSyncs<Text>([&](Text& text) {
        std::string fragment = urlDecode(text.srcFragment());
        if (previous && (previous->srcFile != text.srcFile || previousFragment != fragment))
            endRun();
        previous = &text;
        previousFragment = std::move(fragment);
    });
    endRun();
    return rereadings;
}

class TextFiller {
public:
    TextFiller(Document& document, const ManifestItem& item, const TextsById& wanted, const Rereadings& rereadings,
               bool textOnly)
        : document_(document), item_(item), wanted_(wanted), rereadings_(rereadings), textOnly_(textOnly) {}

    void onStart(std::string_view name, const XML::AttributeList& attributes) {
        open_.push(toLower(name), attributes);
        noteBlockEdge();
        formulas_ += open_.top().name == "math";
        if (open_.top().name == "li")
            items_.noteItem(listsOpen());
        words_.onStart(open_.top().name, attributes);
        separateWords(name, attributes);
        if (isInHead(open_))
            return;
        // A line break parts the words on its two sides as white space does.
        if (open_.top().name == "br")
            noteWhiteSpace();
        if (!attributes.getAttribute("id")) {
            if (missingIds_.isFirst(open_.top().name))
                ustLog(LogLevel::Warning, parserTag, "Missing id on element: [%.*s], %s", static_cast<int>(name.size()),
                       name.data(), open_.path().c_str());
            return;
        }
        if (const auto found = wanted_.find(attributes["id"]); found != wanted_.end()) {
            placeHeldBack(*found->second);
            begin(*found->second);
        } else if (textOnly_ && (headingLevelOf(name) > 0 || isOneOf(name, {"a", "p", "img", "pagenum"}))) {
            begin(makeUnreferenced());
        }
    }

    void onCharacters(std::string_view characters) {
        if (isInHead(open_) || open_.top().attributes.hasAttributeValue("class", "mathAlt"))
            return;
        // Without narration the text is all there is, so none of it may be left out.
        if (openTexts_.empty() && textOnly_ && !isBlank(characters))
            begin(makeUnreferenced());
        else if (!openTexts_.empty() && openTexts_.back().childEnded && !isBlank(characters))
            continueAfterChild();
        if (!openTexts_.empty())
            openTexts_.back().text->content += characters;
        else if (std::ranges::any_of(characters, isSpace))
            noteWhiteSpace();
        words_.onCharacters(characters);
    }

    void onEnd(std::string_view name) {
        formulas_ -= formulas_ > 0 && open_.top().name == "math";
        noteBlockEdge();
        auto captured = words_.onEnd();
        if (!openTexts_.empty() && openTexts_.back().depth == open_.depth()) {
            Text& text = *openTexts_.back().text;
            text.normalizeContent(true);
            if (captured && captured->words != text.content)
                document_.phraseWords.set(text, std::move(captured->words));
            giveToRereadings(text);
            openTexts_.pop_back();
            ended_ = &text;
            // Its text stands after that of the element around it, whose words after it go on in a text of their own.
            if (!openTexts_.empty() && textOnly_ && headingLevelOf(openTexts_.back().text->element) == 0)
                openTexts_.back().childEnded = true;
        }
        separateWords(name, open_.top().attributes);
        if (isListElement(open_.top().name))
            listsTold_ = std::min(listsTold_, listsOpen() - 1);
        open_.pop();
    }

    /// What is still held back belongs to a file in which no referenced id was found.
    void finish() {
        missingIds_.logMore(item_);
        placeHeldBack(
            *std::ranges::min_element(wanted_, {}, [](const auto& entry) { return entry.second->index; })->second);
    }

private:
    struct OpenText {
        Text* text;
        std::size_t depth;
        /// Whether a text of an element inside it began and ended since its latest words.
        bool childEnded = false;
    };

    /// White space, or what stands for it, after the words read so far: at the end of the open text, or after the
    /// text that ended last where none is open.
    void noteWhiteSpace() {
        Text* text = openTexts_.empty() ? ended_ : openTexts_.back().text;
        if (!text || isBlank(text->content))
            return;
        text->spaceAfter = true;
        giveToRereadings(*text);
    }

    void separateWords(std::string_view name, const XML::AttributeList& attributes) {
        if (!openTexts_.empty() && separatesWords(name, attributes))
            openTexts_.back().text->content += ' ';
    }

    /// The start or end of the innermost element, outside a formula, whose elements stand in their line whole, as the
    /// other readers of markup tell it.
    void noteBlockEdge() { blockEdge_ = blockEdge_ || (formulas_ == 0 && setsBlocksApart(open_.top().name)); }

    std::size_t listsOpen() const {
        return std::ranges::count_if(open_.elements(), [](const auto& element) { return isListElement(element.name); });
    }

    std::uint16_t orderedListsOpen() const {
        std::uint16_t kinds = 0;
        std::size_t lists = 0;
        for (const auto& element : open_.elements())
            if (isListElement(element.name))
                kinds = withListKind(kinds, lists++, isOrderedList(element.name, element.attributes));
        return kinds;
    }

    /// The first text within a list, where the list has no text of its own to open it, as in a narrated book, opens it
    /// on the page: it is given the list's kind of number and the number that it starts at.
    void tellListNumbers(Text& text) {
        const std::size_t lists = listsOpen();
        if (lists <= listsTold_)
            return;
        listsTold_ = lists;
        const auto list = std::ranges::find_if(open_.elements().rbegin(), open_.elements().rend(),
                                               [](const auto& element) { return isListElement(element.name); });
        if (list == open_.elements().rbegin() || !isOrderedList(list->name, list->attributes))
            return;
        for (const auto& [name, kept] : {std::pair{"enum", "list-enum"}, {"start", "list-from"}})
            if (const std::string* value = list->attributes.getAttribute(name))
                text.attributes.emplace_back(kept, *value);
    }

    void giveToRereadings(const Text& text) const {
        const auto found = rereadings_.find(&text);
        if (found == rereadings_.end())
            return;
        for (Text* rereading : found->second) {
            rereading->element = text.element;
            rereading->attributes = text.attributes;
            rereading->language = text.language;
            rereading->beginsBlock = text.beginsBlock;
            rereading->listDepth = text.listDepth;
            rereading->beginsItemAt = text.beginsItemAt;
            rereading->orderedLists = text.orderedLists;
            rereading->tableDepth = text.tableDepth;
            rereading->content = text.content;
            rereading->spaceBefore = text.spaceBefore;
            rereading->spaceAfter = text.spaceAfter;
            document_.phraseWords.set(*rereading, document_.phraseWords.of(text));
        }
    }

    void begin(Text& text) {
        text.element = open_.top().name;
        text.attributes = open_.top().attributes;
        const auto& elements = open_.elements();
        text.beginsBlock = std::exchange(blockEdge_, false);
        text.listDepth = ListPlaces::clamped(listsOpen());
        text.beginsItemAt = items_.take();
        text.orderedLists = orderedListsOpen();
        text.tableDepth = ListPlaces::clamped(
            std::ranges::count_if(open_.elements(), [](const auto& element) { return element.name == "table"; }));
        tellListNumbers(text);
        const auto directed =
            std::find_if(elements.rbegin(), elements.rend(), [](const ElementStack::Element& element) {
                return element.name != "dtbook" && element.attributes.getAttribute("dir");
            });
        if (directed != elements.rend() && directed != elements.rbegin())
            text.attributes.emplace_back("dir", directed->attributes["dir"]);
        for (auto element = elements.rbegin(); element != elements.rend() && !text.language; ++element)
            text.language = document_.languageTag(declaredLanguage(element->attributes).value_or(""));
        openTexts_.push_back({&text, open_.depth()});
        // Each phrase reads the words of its element, and those of the elements inside it that other phrases read.
        if (!textOnly_)
            words_.capture(text);
        if (text.parent())
            latest_ = &text;
    }

    Text& makeUnreferenced() {
        const auto& [name, attributes] = open_.top();
        Text& text = placeUnreferenced(attributes["id"]);
        text.content = name == "img" ? attributes["alt"] : "";
        return text;
    }

    /// After the latest text, or held back for the first referenced one; an empty id is the text's own.
    Text& placeUnreferenced(const std::string& id) {
        auto& text = document_.items.make<Text>();
        text.srcFile = file_;
        if (id.empty())
            text.setSrcFragmentToId();
        else
            text.setSrcFragment(id);
        text.setSrc(text.srcFile.str() + '#' + text.srcFragment());
        text.manifestItem = &item_;
        document_.syncIndex.set(text.srcFile, text.srcFragment(), text);
        if (latest_) {
            latest_->insertAfter(text);
            indexInSection(text);
        } else {
            heldBack_.push_back(&text);
        }
        return text;
    }

    /// The words of a text after those of an element inside it, as a picture's or a link's, are a text of their own
    /// after that element's, so that each stands where the book puts it: a paragraph's words close around none. They
    /// stand in the same lists and language, in the line of the element's text unless that is a block.
    void continueAfterChild() {
        OpenText& open = openTexts_.back();
        Text& before = *open.text;
        before.normalizeContent(true);
        giveToRereadings(before);
        Text& text = placeUnreferenced("");
        text.element = "span";
        for (const auto& attribute : before.attributes)
            if (attribute.first != "id")
                text.attributes.emplace_back(attribute.first, attribute.second);
        text.language = before.language;
        text.beginsBlock = std::exchange(blockEdge_, false);
        text.listDepth = before.listDepth;
        text.beginsItemAt = items_.take();
        text.orderedLists = before.orderedLists;
        text.tableDepth = before.tableDepth;
        open = {&text, open.depth};
        if (text.parent())
            latest_ = &text;
    }

    void placeHeldBack(Text& before) {
        for (Text* text : heldBack_) {
            before.insertBefore(*text);
            indexInSection(*text);
        }
        heldBack_.clear();
    }

    void indexInSection(Text& text) { document_.syncIndex.set(Document::getSection(text)->id, text.id(), text); }

    Document& document_;
    const ManifestItem& item_;
    /// Which the texts share.
    const CompactString file_{item_.href};
    const TextsById& wanted_;
    const Rereadings& rereadings_;
    bool textOnly_;
    ElementStack open_;
    std::vector<OpenText> openTexts_;
    ElementWords words_;
    /// The text in the tree that was begun last.
    Text* latest_ = nullptr;
    /// The text that ended last.
    Text* ended_ = nullptr;
    /// Unreferenced texts that came before the first referenced one.
    std::vector<Text*> heldBack_;
    /// Whether a block began or ended since the latest text began; the file's first text begins one.
    bool blockEdge_ = true;
    /// How many formulas are open.
    std::size_t formulas_ = 0;
    ListPlaces items_;
    /// How many of the open lists, outermost first, a text has begun within.
    std::size_t listsTold_ = 0;
    ElementNotes missingIds_{missingIdNotes};
};

struct SectionBuilder {
    Document& document;
    const ManifestItem& item;
    Seq* seq = &document.makeMainSeq(document.addSection(""));
    ElementStack open;
    std::vector<std::pair<Text*, std::size_t>> openTexts;
    std::size_t elementCount = 0;
    ElementNotes missingIds{missingIdNotes};
    ElementNotes unrecognized{"Unrecognized elements"};

    Text& addText(const std::string& element) {
        auto& text =
            document.items.makeChild<Text>(openTexts.empty() ? static_cast<SyncItem&>(*seq) : *openTexts.back().first);
        text.element = element;
        text.manifestItem = &item;
        return text;
    }

    void onStart(std::string_view writtenName, const XML::AttributeList& attributes) {
        open.push(toLower(writtenName));
        ++elementCount;
        const std::string& name = open.top().name;
        if (isInHead(open))
            return;
        if (isOneOf(name, {"frontmatter", "bodymatter", "rearmatter", "level1", "level2", "level3", "level4", "level5",
                           "level6"})) {
            seq = &document.makeMainSeq(document.addSection(""));
        } else if (!isOneOf(name, {"doctitle", "docauthor", "p",   "a",   "span", "div",       "em", "strong",
                                   "pagenum",  "img",       "sup", "sub", "list", "li",        "br", "table",
                                   "tr",       "td",        "h1",  "h2",  "h3",   "blockquote"})) {
            if (unrecognized.isFirst(name))
                ustLog(LogLevel::Warning, parserTag, "Unrecognized element: %zu:[%s], %s", elementCount, name.c_str(),
                       open.path().c_str());
        } else if (!attributes.getAttribute("id")) {
            if (missingIds.isFirst(name))
                ustLog(LogLevel::Warning, parserTag, "Missing id on element: %zu:[%s], %s", elementCount, name.c_str(),
                       open.path().c_str());
        } else {
            Text& text = addText(name);
            text.setSrc(attributes["smilref"]);
            text.attributes = attributes;
            openTexts.emplace_back(&text, open.depth());
        }
    }

    void finish() const {
        missingIds.logMore(item);
        unrecognized.logMore(item);
    }

    void onCharacters(std::string_view characters) {
        if (!openTexts.empty()) {
            Text& text = *openTexts.back().first;
            text.content += characters;
            text.normalizeContent(false);
        }
    }

    void onEnd(std::string_view) {
        if (isOneOf(open.top().name, {"p", "a", "list", "li", "table", "tr", "td", "blockquote"}))
            addText(open.top().name).marker = 1;
        if (!openTexts.empty() && openTexts.back().second == open.depth())
            openTexts.pop_back();
        open.pop();
    }
};

/// False when nothing of the file could be read.
template <class Reader>
bool read(const std::string& href, const StreamPtr& stream, Reader& reader) {
    switch (XML::parseStream(stream, XML::handlersOf(reader))) {
    case XML::Parsed::Unreadable:
        setLoadError(LoadError::XmlBroken);
        return false;
    case XML::Parsed::Cut:
        reportDamagedPart(href);
        break;
    case XML::Parsed::Whole:
        break;
    }
    return true;
}

} // namespace

bool loadDTBooks(Document& document, bool textOnly) {
    constexpr std::size_t mostFailures = 2;
    auto files = loadTextManifests(document);
    const Rereadings rereadings = findRereadings(document, files);
    std::size_t failures = 0;
    for (const auto& [href, wanted] : files) {
        const ManifestItem& item = *document.manifest.findByHref(href);
        TextFiller filler(document, item, wanted, rereadings, textOnly);
        failures += !read(item.href, document.load(item), filler);
        filler.finish();
    }
    return failures < files.size() && failures <= mostFailures;
}

bool loadDTBook(Document& document, const ManifestItem& item, const StreamPtr& stream) {
    SectionBuilder builder{document, item};
    const bool parsed = read(item.href, stream, builder);
    builder.finish();
    return parsed;
}

} // namespace ust
