#include "foundation/xml_parser.h"

#include "foundation/filestream.h"
#include "foundation/html_ending.h"
#include "foundation/log.h"
#include "foundation/memory_budget.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "foundation/xml_entities.h"

#include <cstring>
#include <exception>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <malloc.h>

namespace ust::XML {

namespace {

const char* asText(const xmlChar* text) {
    return reinterpret_cast<const char*>(text);
}

template <LogLevel level>
[[gnu::format(printf, 2, 3)]] void logMessage(void*, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    ustLogV(level, "xml", format, arguments);
    va_end(arguments);
}

/// The library's allocations are counted like the engine's own, and one that would pass a load's budget is refused:
/// the library grows its buffers for a long attribute or text before any event tells of it.
void* countedMalloc(std::size_t size) {
    if (!MemoryBudget::allows(size))
        return nullptr;
    void* const memory = std::malloc(size);
    if (memory)
        MemoryBudget::taken(memory);
    else
        MemoryBudget::ranOut();
    return memory;
}

void* countedRealloc(void* memory, std::size_t size) {
    const std::size_t before = memory ? malloc_usable_size(memory) : 0;
    if (!MemoryBudget::allows(size > before ? size - before : 0))
        return nullptr;
    // The block leaves the count first, since it may be given back or moved; one that cannot grow is still held.
    if (memory)
        MemoryBudget::givenBack(memory);
    void* const moved = std::realloc(memory, size);
    if (moved)
        MemoryBudget::taken(moved);
    else if (size > 0)
        MemoryBudget::ranOut();
    if (!moved && memory && size > 0)
        MemoryBudget::taken(memory);
    return moved;
}

void countedFree(void* memory) {
    if (memory)
        MemoryBudget::givenBack(memory);
    std::free(memory);
}

char* countedStrdup(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    void* const copy = countedMalloc(size);
    return copy ? static_cast<char*>(std::memcpy(copy, text, size)) : nullptr;
}

/// Before anything of the library is used; the functions stand on the same heap as its own, so that what it took
/// before is given back as well.
[[maybe_unused]] const bool countsItsMemory =
    xmlMemSetup(countedFree, countedMalloc, countedRealloc, countedStrdup) == 0;

/// The bytes of an element's attributes, which are copied as they are delivered.
std::int64_t sizeOf(const xmlChar** attributes) {
    std::int64_t size = 0;
    for (; attributes && *attributes; ++attributes)
        size += static_cast<std::int64_t>(std::strlen(asText(*attributes)));
    return size;
}

/// A name as the markup writes it, with its prefix.
std::string writtenName(const xmlChar* prefix, const xmlChar* localName) {
    std::string name = prefix ? std::string(asText(prefix)) + ':' : std::string();
    return name += asText(localName);
}

/// An element's namespace declarations and attributes, as the parser that knows namespaces gives them: the former as
/// prefixes and addresses, the latter as five pointers each, whose values point into the markup and end where the
/// fifth says.
struct NamespacedAttributes {
    int namespaceCount;
    const xmlChar** namespaces;
    int count;
    const xmlChar** attributes;

    std::int64_t size() const {
        std::int64_t size = 0;
        for (int at = 0; at < count; ++at)
            size += attributes[5 * at + 4] - attributes[5 * at + 3];
        return size;
    }

    AttributeList list() const {
        AttributeList list;
        list.reserve(static_cast<std::size_t>(namespaceCount + count));
        for (int at = 0; at < namespaceCount; ++at) {
            const xmlChar* const uri = namespaces[2 * at + 1];
            list.emplace_back(writtenName(namespaces[2 * at] ? BAD_CAST "xmlns" : nullptr,
                                          namespaces[2 * at] ? namespaces[2 * at] : BAD_CAST "xmlns"),
                              uri ? asText(uri) : "");
        }
        for (int at = 0; at < count; ++at) {
            const xmlChar* const* attribute = attributes + 5 * at;
            list.emplace_back(writtenName(attribute[1], attribute[0]),
                              std::string(asText(attribute[3]), static_cast<std::size_t>(attribute[4] - attribute[3])));
        }
        return list;
    }
};

/// One run of the library's parser.
class Parse {
public:
    using Create = xmlParserCtxtPtr (*)(const char*, int);

    Parse(Create create, std::string_view text, Handlers handlers)
        : events_(std::move(handlers)), context_(nullptr, xmlFreeParserCtxt) {
        [[maybe_unused]] static const bool initialised = (xmlInitParser(), true);
        // The library copies the text first, and what it had begun to make is not all given back when that fails.
        MemoryBudget::reserve(std::ssize(text));
        context_.reset(create(text.data(), static_cast<int>(text.size())));
        MemoryBudget::check();
    }

    xmlParserCtxt* context() const { return context_.get(); }

    /// Call it after the options are set, since those write to the handler record too. Says whether the parse got
    /// through to the end of the document.
    bool run(int (*parse)(xmlParserCtxtPtr)) {
        xmlSAXHandler& sax = *context_->sax = {};
        sax.startElement = [](void* self, const xmlChar* name, const xmlChar** attributes) {
            static_cast<Parse*>(self)->sawElement_ = true;
            deliver(self, sizeOf(attributes), [&](EventProcessor& events) {
                events.startElement(asText(name), AttributeList::fromArray(reinterpret_cast<const char**>(attributes)));
            });
        };
        sax.endElement = [](void* self, const xmlChar* name) {
            deliver(self, 0, [&](EventProcessor& events) { events.endElement(asText(name)); });
        };
        // XML is read by the parser that knows namespaces, which hands over an attribute's value without a copy of
        // its own: one of many megabytes is then held by the markup and by the event alone.
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = [](void* self, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                                int namespaceCount, const xmlChar** namespaces, int count, int,
                                const xmlChar** attributes) {
            Parse& parse = *static_cast<Parse*>(self);
            parse.sawElement_ = true;
            const NamespacedAttributes all{namespaceCount, namespaces, count, attributes};
            deliver(self, all.size(), [&](EventProcessor& events) {
                parse.openNames_.push_back(writtenName(prefix, localName));
                events.startElement(parse.openNames_.back(), all.list());
            });
        };
        sax.endElementNs = [](void* self, const xmlChar*, const xmlChar*, const xmlChar*) {
            Parse& parse = *static_cast<Parse*>(self);
            deliver(self, 0, [&](EventProcessor& events) {
                const std::string name = std::move(parse.openNames_.back());
                parse.openNames_.pop_back();
                events.endElement(name);
            });
        };
        sax.characters = sax.ignorableWhitespace = [](void* self, const xmlChar* text, int length) {
            deliver(self, length,
                    [&](EventProcessor& events) { events.characters(std::string_view(asText(text), length)); });
        };
        sax.warning = logMessage<LogLevel::Warning>;
        sax.error = logMessage<LogLevel::Error>;
        context_->userData = this;
        parse(context_.get());
        // The library starts a tree of its own for a document that declares entities.
        xmlFreeDoc(context_->myDoc);
        context_->myDoc = nullptr;
        if (thrown_)
            std::rethrow_exception(thrown_);
        // The library stops where its memory was refused.
        MemoryBudget::check();

        const xmlParserCtxt& context = *context_;
        // The library halts a parse that it cannot go on with by taking its input away, which leaves the elements that
        // it was in open, and reads nothing that stands after the root element but white space, comments and
        // instructions.
        const bool toTheEnd =
            sawElement_ && context.nameNr == 0 && context.input && context.input->cur == context.input->end;
        // Elements cut short end at the cut, so that what they hold is kept like the rest.
        for (int open = context.sax2 ? 0 : context.nameNr; open-- > 0 && !thrown_;)
            deliver(this, 0, [&](EventProcessor& events) { events.endElement(asText(context.nameTab[open])); });
        for (; !openNames_.empty() && !thrown_; openNames_.pop_back())
            deliver(this, 0, [&](EventProcessor& events) { events.endElement(openNames_.back()); });
        if (thrown_)
            std::rethrow_exception(thrown_);
        events_.finish();
        return toTheEnd;
    }

private:
    /// An exception must not unwind through the library. What the event copies, `size` bytes, is reserved first.
    template <class Event>
    static void deliver(void* self, std::int64_t size, Event event) {
        Parse& parse = *static_cast<Parse*>(self);
        if (parse.thrown_)
            return;
        try {
            MemoryBudget::reserve(size);
            event(parse.events_);
        } catch (...) {
            parse.thrown_ = std::current_exception();
            xmlStopParser(parse.context_.get());
        }
    }

    EventProcessor events_;
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context_;
    std::exception_ptr thrown_;
    bool sawElement_ = false;
    /// The elements that the parser that knows namespaces has started and not yet ended, by their written names.
    std::vector<std::string> openNames_;
};

/// The declaration has served its purpose, and white space before it would be a fatal error.
std::string_view withoutDeclaration(std::string_view markup) {
    markup = trimmed(markup);
    const std::size_t end = markup.starts_with("<?xml ") ? markup.find('>') : std::string_view::npos;
    return markup.substr(end + 1);
}

/// A document type declaration with an internal subset, as an XHTML page has that is read as HTML, is left out: the
/// HTML parser would read the subset's declarations as the page's first text. The subset ends at the first "]" that
/// is not quoted or in a comment.
std::string_view withoutInternalSubset(std::string_view markup) {
    constexpr std::string_view start = "<!doctype";
    const std::string_view declaration = trimmed(markup);
    if (declaration.size() < start.size() || !equalsIgnoringCase(declaration.substr(0, start.size()), start))
        return markup;
    char quote = 0;
    bool inSubset = false;
    for (std::size_t at = start.size(); at < declaration.size(); ++at) {
        const char c = declaration[at];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (!inSubset && c == '>') {
            return markup;
        } else if (!inSubset && c == '[') {
            inSubset = true;
        } else if (inSubset && declaration.substr(at).starts_with("<!--")) {
            at = declaration.find("-->", at);
            if (at == std::string_view::npos)
                return markup;
            at += 2;
        } else if (inSubset && c == ']') {
            const std::size_t end = declaration.find('>', at);
            return end == std::string_view::npos ? markup : declaration.substr(end + 1);
        }
    }
    return markup;
}

/// An html root with a prefix can only be XML, and the HTML parser would read it as an element of a body that it opens
/// itself. Other roots it reads into such a body with or without a prefix, so they stay with it.
bool hasPrefixedHtmlRoot(std::string_view markup) {
    for (std::size_t at = markup.find('<'); at != std::string_view::npos; at = markup.find('<', at + 1)) {
        const std::string_view tag = markup.substr(at + 1);
        if (tag.starts_with("!--"))
            at = markup.find("-->", at);
        else if (tag.starts_with('!') || tag.starts_with('?'))
            at = markup.find('>', at);
        else
            return toLower(tag.substr(0, tag.find_first_of(" \t\r\n/>"))).ends_with(":html");
        if (at == std::string_view::npos)
            break;
    }
    return false;
}

struct XmlReading {
    bool toTheEnd = false;
    bool wellFormed = false;
};

/// Gives the memory of a text back. The library parses a copy of its own, so that the markup that it was made from,
/// which may be held where `held` says, is not needed beside it: a part of tens of megabytes is then held once while it
/// is parsed, with what the events copy of it.
void release(std::string* text) {
    if (text)
        std::string().swap(*text);
}

XmlReading parseXml(std::string_view xml, Handlers handlers, std::string* held = nullptr) {
    std::string resolved = resolveEntities(withoutDeclaration(xml));
    release(held);
    Parse parse(xmlCreateMemoryParserCtxt, resolved, std::move(handlers));
    release(&resolved);
    if (!parse.context())
        return {};
    // Only the five built-in entities are left to be substituted.
    xmlCtxtUseOptions(parse.context(),
                      XML_PARSE_RECOVER | XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_IGNORE_ENC);
    const bool toTheEnd = parse.run(xmlParseDocument);
    return {toTheEnd, parse.context()->wellFormed != 0};
}

Parsed parseXmlText(std::string_view xml, Handlers handlers, std::string* held) {
    return parseXml(xml, std::move(handlers), held).toTheEnd ? Parsed::Whole : Parsed::Cut;
}

Parsed parseHtml(std::string_view html, Handlers handlers, std::string* held) {
    if (hasPrefixedHtmlRoot(html))
        return parseXmlText(html, std::move(handlers), held);
    const std::string_view markup = withoutInternalSubset(withoutDeclaration(html));
    const bool cut = htmlEndsCutShort(markup);
    Parse parse(htmlCreateMemoryParserCtxt, markup, std::move(handlers));
    release(held);
    if (!parse.context())
        return Parsed::Cut;
    htmlCtxtUseOptions(parse.context(), HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC);
    xmlSwitchEncoding(parse.context(), XML_CHAR_ENCODING_UTF8);
    parse.context()->encoding = xmlCharStrdup("UTF-8");
    parse.run(htmlParseDocument);
    return cut ? Parsed::Cut : Parsed::Whole;
}

} // namespace

Parsed parseText(std::string_view xml, Handlers handlers) {
    return parseXmlText(xml, std::move(handlers), nullptr);
}

bool isWellFormed(std::string_view xml) {
    return parseXml(xml, {}).wellFormed;
}

Parsed parseHtmlText(std::string_view html, Handlers handlers) {
    return parseHtml(html, std::move(handlers), nullptr);
}

std::optional<std::string> readMarkup(const StreamPtr& stream, bool& cut) {
    std::optional<std::string> bytes = readWholeUpToFault(stream, cut);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return markupToUtf8(std::move(*bytes));
}

namespace {

/// A stream that failed part-way leaves its markup cut, however whole what came before the fault looks.
Parsed parseMarkup(const StreamPtr& stream, Parsed (*parse)(std::string_view, Handlers, std::string*),
                   Handlers handlers) {
    bool cut = false;
    auto markup = readMarkup(stream, cut);
    if (!markup)
        return Parsed::Unreadable;
    const Parsed parsed = parse(*markup, std::move(handlers), &*markup);
    return cut ? Parsed::Cut : parsed;
}

} // namespace

Parsed parseStream(const StreamPtr& stream, Handlers handlers) {
    return parseMarkup(stream, parseXmlText, std::move(handlers));
}

Parsed parseHtmlFile(const StreamPtr& stream, Handlers handlers) {
    return parseMarkup(stream, parseHtml, std::move(handlers));
}

Parsed parseFile(const std::string& path, Handlers handlers) {
    return parseStream(std::make_shared<filestream>(path), std::move(handlers));
}

} // namespace ust::XML
