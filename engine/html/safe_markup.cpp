#include "html/safe_markup.h"

#include "foundation/text.h"

#include <unordered_set>

namespace ust {
namespace {

constexpr std::string_view harmlessHtml =
    "a abbr acronym address article aside b bdi bdo big blockquote br caption center cite code col colgroup dd del "
    "details dfn div dl dt em figcaption figure font footer h1 h2 h3 h4 h5 h6 header hgroup hr i img ins kbd label li "
    "main mark nav object ol p pre q rb rp rt rtc ruby s samp section small span strike strong sub summary sup table "
    "tbody td tfoot th thead time tr tt u ul var wbr";
constexpr std::string_view harmlessSvg =
    "circle clippath defs desc ellipse g image line lineargradient marker mask path pattern polygon polyline "
    "radialgradient rect stop svg symbol text textpath tspan use";
constexpr std::string_view harmlessMathMl =
    "annotation annotation-xml maction maligngroup malignmark math menclose merror mfenced mfrac mi mlabeledtr "
    "mmultiscripts mn mo mover mpadded mphantom mprescripts mroot mrow ms mspace msqrt mstyle msub msubsup msup mtable "
    "mtd mtext mtr munder munderover none semantics";

const std::unordered_set<std::string_view>& harmlessElements() {
    static const auto names = [] {
        std::unordered_set<std::string_view> all;
        for (const std::string_view list : {harmlessHtml, harmlessSvg, harmlessMathMl}) {
            for (const std::string_view name : tokenize(list, " "))
                all.insert(name);
        }
        return all;
    }();
    return names;
}

bool isPlainName(std::string_view name) {
    const auto isNameCharacter = [](char c) { return isAsciiAlphanumeric(c) || contains("-_:.", {&c, 1}); };
    return !name.empty() && std::ranges::all_of(name, isNameCharacter);
}

bool isHarmlessAttribute(std::string_view element, std::string_view name, std::string_view value) {
    const std::string lowerName = toLower(name);
    const std::string_view local = localName(lowerName);
    if (local == "href")
        return isPlainName(name) && (value.starts_with('#') || (element == "a" && !isScriptAddress(value)));
    // An object's name would hide the document's own property of that name from the page script.
    const bool loadsOrTakesOver =
        isOneOf(local, {"src", "srcset", "srcdoc", "action", "data", "background", "base", "codebase", "classid",
                        "archive", "ping", "name", "autofocus", "contenteditable"});
    const bool isProse = isOneOf(local, {"alt", "title", "aria-label", "alttext"});
    return isPlainName(name) && !local.starts_with("on") && !loadsOrTakesOver &&
           (isProse || (isSelfContainedStyle(value) && !isScriptAddress(value)));
}

} // namespace

std::string_view harmlessElementName(std::string_view element, std::string_view substitute) {
    const auto found = harmlessElements().find(localName(element));
    return found == harmlessElements().end() ? substitute : *found;
}

std::string_view writtenElementName(std::string_view element, bool inDrawing) {
    if (inDrawing && localName(element) == "title")
        return "title";
    return holdsCode(element) ? "" : harmlessElementName(element);
}

bool isScriptAddress(std::string_view address) {
    // A browser ignores control characters and spaces in a scheme.
    std::string scheme = toLower(address.substr(0, address.find(':') + 1));
    std::erase_if(scheme, [](unsigned char c) { return c <= ' '; });
    return isOneOf(scheme, {"javascript:", "vbscript:", "data:"});
}

std::optional<CssAddress> findCssAddress(std::string_view value, std::size_t from) {
    constexpr std::string_view function = "url(";
    std::size_t at = from;
    while (at + function.size() <= value.size() && !equalsIgnoringCase(value.substr(at, function.size()), function))
        ++at;
    if (at + function.size() > value.size())
        return std::nullopt;
    CssAddress address{.start = at};
    at += function.size();
    const auto skipSpaces = [&] {
        while (at < value.size() && contains(" \t\n\r\f", value.substr(at, 1)))
            ++at;
    };
    skipSpaces();
    const char quote = at < value.size() && (value[at] == '"' || value[at] == '\'') ? value[at++] : '\0';
    // Only a fragment stays on the page. Within one, white space, an escape, a quote, a bracket or a control character
    // could make it another address, or end it where a browser would not.
    const std::size_t inside = at;
    while (at < value.size() && static_cast<unsigned char>(value[at]) > ' ' && value[at] != '\x7f' &&
           !contains("\\\"'()", value.substr(at, 1)))
        ++at;
    const std::string_view target = value.substr(inside, at - inside);
    const bool quoteCloses = quote == '\0' || (at < value.size() && value[at] == quote);
    at += quote != '\0' && quoteCloses;
    skipSpaces();
    const bool closes = quoteCloses && at < value.size() && value[at] == ')';
    address.end = closes ? at + 1 : std::min(value.find(')', at), value.size());
    if (closes && target.starts_with('#'))
        address.id = target.substr(1);
    return address;
}

bool isSelfContainedStyle(std::string_view style) {
    if (!contains(style, "("))
        return true;
    std::string others;
    std::size_t from = 0;
    while (const std::optional<CssAddress> address = findCssAddress(style, from)) {
        if (address->id.empty())
            return false;
        others.append(style.substr(from, address->start - from));
        from = address->end;
    }
    others.append(style.substr(from));
    const std::string text = toLower(others);
    // A backslash can spell any function's name.
    return std::ranges::none_of(std::initializer_list<std::string_view>{"\\", "url(", "src(", "image(", "image-set("},
                                [&](std::string_view sign) { return contains(text, sign); });
}

namespace {

void writeAttributesOnPage(Markup& page, std::string_view element, const XML::AttributeList& attributes,
                           std::string_view after, std::initializer_list<std::string_view> except,
                           const AttributeValueOnPage* onPage) {
    for (const auto& [name, value] : attributes) {
        if (isOneOf(name, except) || !isHarmlessAttribute(element, name, value))
            continue;
        const std::optional<std::string> shown = onPage ? (*onPage)(name, value) : std::nullopt;
        page.attribute(name, shown ? std::string_view(*shown) : std::string_view(value)) << after;
    }
}

} // namespace

void writeAttributes(Markup& page, std::string_view element, const XML::AttributeList& attributes,
                     std::string_view after, std::initializer_list<std::string_view> except) {
    writeAttributesOnPage(page, element, attributes, after, except, nullptr);
}

void writeAttributes(Markup& page, std::string_view element, const XML::AttributeList& attributes,
                     std::string_view after, std::initializer_list<std::string_view> except,
                     const AttributeValueOnPage& onPage) {
    writeAttributesOnPage(page, element, attributes, after, except, &onPage);
}

void writeFormula(Markup& page, std::string_view mathMl) {
    for (std::size_t open; (open = mathMl.find('<')) != std::string_view::npos;) {
        page << mathMl.substr(0, open);
        mathMl.remove_prefix(open + 1);
        const std::size_t close = mathMl.find_first_of("<>");
        if (close == std::string_view::npos || mathMl[close] == '<') {
            page << "&lt;";
            continue;
        }
        const bool isEndTag = mathMl.starts_with('/');
        const std::string_view tag = mathMl.substr(isEndTag, close - isEndTag);
        const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
        page << (isEndTag ? "</" : "<") << harmlessElementName(name) << (tag.ends_with('/') ? "/>" : ">");
        mathMl.remove_prefix(close + 1);
    }
    page << mathMl;
}

} // namespace ust
