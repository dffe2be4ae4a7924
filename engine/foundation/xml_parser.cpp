#include "foundation/xml_parser.h"

#include "foundation/filestream.h"
#include "foundation/log.h"
#include "foundation/memory_budget.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "foundation/xml_entities.h"

#include <exception>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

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

/// One run of the library's parser.
class Parse {
public:
    using Create = xmlParserCtxtPtr (*)(const char*, int);

    Parse(Create create, std::string_view text, Handlers handlers)
        : events_(std::move(handlers)), context_(nullptr, xmlFreeParserCtxt) {
        [[maybe_unused]] static const bool initialised = (xmlInitParser(), true);
        context_.reset(create(text.data(), static_cast<int>(text.size())));
    }

    xmlParserCtxt* context() const { return context_.get(); }

    /// Call it after the options are set, since those write to the handler record too.
    void run(int (*parse)(xmlParserCtxtPtr)) {
        xmlSAXHandler& sax = *context_->sax = {};
        sax.startElement = [](void* self, const xmlChar* name, const xmlChar** attributes) {
            deliver(self, [&](EventProcessor& events) {
                events.startElement(asText(name), AttributeList::fromArray(reinterpret_cast<const char**>(attributes)));
            });
        };
        sax.endElement = [](void* self, const xmlChar* name) {
            deliver(self, [&](EventProcessor& events) { events.endElement(asText(name)); });
        };
        sax.characters = sax.ignorableWhitespace = [](void* self, const xmlChar* text, int length) {
            deliver(self, [&](EventProcessor& events) { events.characters(std::string_view(asText(text), length)); });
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
        events_.finish();
    }

private:
    /// An exception must not unwind through the library.
    template <class Event>
    static void deliver(void* self, Event event) {
        Parse& parse = *static_cast<Parse*>(self);
        if (parse.thrown_)
            return;
        try {
            event(parse.events_);
            MemoryBudget::check();
        } catch (...) {
            parse.thrown_ = std::current_exception();
            xmlStopParser(parse.context_.get());
        }
    }

    EventProcessor events_;
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context_;
    std::exception_ptr thrown_;
};

/// The declaration has served its purpose, and white space before it would be a fatal error.
std::string_view withoutDeclaration(std::string_view markup) {
    markup = trimmed(markup);
    const std::size_t end = markup.starts_with("<?xml ") ? markup.find('>') : std::string_view::npos;
    return markup.substr(end + 1);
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

} // namespace

bool parseText(std::string_view xml, Handlers handlers) {
    const std::string resolved = resolveEntities(withoutDeclaration(xml));
    const int recover = handlers.recover ? XML_PARSE_RECOVER : 0;
    Parse parse(xmlCreateMemoryParserCtxt, resolved, std::move(handlers));
    if (!parse.context())
        return false;
    // Only the five built-in entities are left to be substituted.
    xmlCtxtUseOptions(parse.context(),
                      recover | XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_IGNORE_ENC);
    parse.run(xmlParseDocument);
    return parse.context()->wellFormed;
}

void parseHtmlText(std::string_view html, Handlers handlers) {
    if (hasPrefixedHtmlRoot(html)) {
        handlers.recover = true;
        parseText(html, std::move(handlers));
        return;
    }
    Parse parse(htmlCreateMemoryParserCtxt, withoutDeclaration(html), std::move(handlers));
    if (!parse.context())
        return;
    htmlCtxtUseOptions(parse.context(), HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC);
    xmlSwitchEncoding(parse.context(), XML_CHAR_ENCODING_UTF8);
    parse.context()->encoding = xmlCharStrdup("UTF-8");
    parse.run(htmlParseDocument);
}

std::optional<std::string> readMarkup(const StreamPtr& stream) {
    std::optional<std::string> bytes = readWhole(stream);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return markupToUtf8(std::move(*bytes));
}

bool parseStream(const StreamPtr& stream, Handlers handlers) {
    const auto xml = readMarkup(stream);
    if (xml)
        parseText(*xml, std::move(handlers));
    return xml.has_value();
}

bool parseHtmlFile(const StreamPtr& stream, Handlers handlers) {
    const auto html = readMarkup(stream);
    if (html)
        parseHtmlText(*html, std::move(handlers));
    return html.has_value();
}

bool parseFile(const std::string& path, Handlers handlers) {
    return parseStream(std::make_shared<filestream>(path), std::move(handlers));
}

} // namespace ust::XML
