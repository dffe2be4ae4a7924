#include "foundation/html_ending.h"

#include "foundation/text.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ust::XML {
namespace {

constexpr std::size_t none = std::string_view::npos;

constexpr bool isLetter(char c) {
    return toLower(c) >= 'a' && toLower(c) <= 'z';
}

/// Elements without content, and those whose end tag the standard lets the input's end stand for.
bool needsNoEndTag(std::string_view name) {
    return isOneOf(name,
                   {"area", "base",  "basefont", "bgsound", "br",    "col",      "embed",  "frame", "hr",  "image",
                    "img",  "input", "keygen",   "link",    "meta",  "param",    "source", "track", "wbr", "body",
                    "dd",   "dt",    "head",     "html",    "li",    "optgroup", "option", "p",     "rb",  "rp",
                    "rt",   "rtc",   "tbody",    "td",      "tfoot", "th",       "thead",  "tr"});
}

/// Elements whose content is text up to their own end tag.
bool holdsRawText(std::string_view name) {
    return isOneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"});
}

/// In any case.
bool isHeading(std::string_view name) {
    return name.size() == 2 && toLower(name[0]) == 'h' && name[1] >= '1' && name[1] <= '6';
}

struct Tag {
    /// As written.
    std::string_view writtenName;
    std::string name;
    bool closing = false;
    bool selfClosing = false;
};

/// Reads the tag whose name starts at `at`, up to its ">"; none when the input ends first.
std::optional<std::size_t> readTag(std::string_view html, std::size_t at, Tag& tag) {
    const std::size_t nameEnd = std::min(html.find_first_of(" \t\n\f\r/>", at), html.size());
    tag.writtenName = html.substr(at, nameEnd - at);
    tag.name = toLower(tag.writtenName);
    enum class State { Between, Name, BeforeValue, Quoted, Unquoted } state = State::Between;
    char quote = 0;
    for (std::size_t i = nameEnd; i < html.size(); ++i) {
        const char c = html[i];
        switch (state) {
        case State::Quoted:
            if (c == quote)
                state = State::Between;
            continue;
        case State::Unquoted:
            if (c == '>')
                return i + 1;
            if (isSpace(c))
                state = State::Between;
            continue;
        case State::BeforeValue:
            if (c == '>')
                return i + 1;
            if (c == '"' || c == '\'') {
                quote = c;
                state = State::Quoted;
            } else if (!isSpace(c)) {
                state = State::Unquoted;
            }
            continue;
        case State::Between:
        case State::Name:
            if (c == '>')
                return i + 1;
            if (c == '/') {
                tag.selfClosing = i + 1 < html.size() && html[i + 1] == '>';
                state = State::Between;
            } else if (c == '=' && state == State::Name) {
                state = State::BeforeValue;
            } else if (!isSpace(c)) {
                state = State::Name;
            }
            continue;
        }
    }
    return std::nullopt;
}

/// Where the comment that starts after "<!--" at `at` ends; none when the input ends first.
std::optional<std::size_t> commentEnd(std::string_view html, std::size_t at) {
    const std::string_view rest = html.substr(at);
    if (rest.starts_with('>'))
        return at + 1;
    if (rest.starts_with("->"))
        return at + 2;
    const std::size_t plain = html.find("-->", at);
    const std::size_t bang = html.find("--!>", at);
    if (plain == none && bang == none)
        return std::nullopt;
    return plain < bang ? plain + 3 : bang + 4;
}

/// The start of the end tag that ends a raw text element's content; none when there is none.
std::size_t rawTextEnd(std::string_view html, std::size_t at, std::string_view name) {
    for (std::size_t end = html.find("</", at); end != none; end = html.find("</", end + 2)) {
        const std::size_t after = end + 2 + name.size();
        if (after < html.size() && equalsIgnoringCase(html.substr(end + 2, name.size()), name) &&
            (isSpace(html[after]) || html[after] == '/' || html[after] == '>'))
            return end;
    }
    return none;
}

/// The elements that are open and need an end tag, outermost first, as the standard's tree building leaves them. They
/// are kept by their names as written, so that a page of endless nesting takes no more than a few bytes for each, and
/// counted by name, so that an end tag that matches nothing costs no search of them all.
class OpenElements {
public:
    void start(const Tag& tag) {
        // A link, like a few others, ends one that is still open, and a heading one that it directly follows.
        if (isOneOf(tag.name, {"a", "button", "nobr"}))
            closeLast(tag.name);
        else if (isHeading(tag.name) && !open_.empty() && isHeading(open_.back().name))
            pop();
        std::size_t& count = counts_[keyOf(tag.name)];
        ++count;
        open_.push_back({tag.writtenName, &count});
    }

    /// An end tag ends its element with all that is still open within it; one that matches nothing is ignored.
    void end(const Tag& tag) { closeLast(tag.name); }

    bool empty() const { return open_.empty(); }

private:
    struct Open {
        std::string_view name;
        /// How many elements of its name are open; the map's entries stay where they are.
        std::size_t* count;
    };

    /// All headings end one another. Their key is a heading's own name, which no other element shares.
    static std::string keyOf(std::string_view lowerName) { return isHeading(lowerName) ? "h1" : std::string(lowerName); }

    bool matches(const Open& open, std::string_view lowerName) const {
        return isHeading(lowerName) ? isHeading(open.name) : equalsIgnoringCase(open.name, lowerName);
    }

    void closeLast(std::string_view lowerName) {
        if (open_.empty())
            return;
        // Most ends close the element opened last.
        if (!matches(open_.back(), lowerName)) {
            const auto counted = counts_.find(keyOf(lowerName));
            if (counted == counts_.end() || counted->second == 0)
                return;
        }
        while (!matches(open_.back(), lowerName))
            pop();
        pop();
    }

    void pop() {
        --*open_.back().count;
        open_.pop_back();
    }

    std::vector<Open> open_;
    std::unordered_map<std::string, std::size_t> counts_;
};

} // namespace

bool htmlEndsCutShort(std::string_view html) {
    OpenElements open;
    // Only white space and comments have followed an end tag of the body or the document.
    bool ended = false;
    std::size_t at = 0;
    for (;;) {
        const std::size_t tagStart = html.find('<', at);
        if (ended && !isBlank(html.substr(at, tagStart == none ? none : tagStart - at)))
            ended = false;
        if (tagStart == none)
            return !ended && !open.empty();
        const std::string_view rest = html.substr(tagStart + 1);
        std::optional<std::size_t> next;
        if (rest.starts_with("!--")) {
            next = commentEnd(html, tagStart + 4);
        } else if (rest.starts_with("![CDATA[")) {
            const std::size_t end = html.find("]]>", tagStart);
            next = end == none ? std::nullopt : std::optional(end + 3);
        } else if (rest.starts_with('!') || rest.starts_with('?') ||
                   (rest.starts_with('/') && rest.size() > 1 && !isLetter(rest[1]))) {
            // Declarations, instructions and what the standard reads as comments end at the first ">".
            const std::size_t end = html.find('>', tagStart);
            next = end == none ? std::nullopt : std::optional(end + 1);
        } else if (rest.empty() || rest == "/") {
            return true;
        } else if (!isLetter(rest[rest[0] == '/' ? 1 : 0])) {
            // A "<" in the text.
            at = tagStart + 1;
            continue;
        } else {
            Tag tag{.closing = rest[0] == '/'};
            next = readTag(html, tagStart + 1 + (tag.closing ? 1 : 0), tag);
            if (!next)
                return true;
            if (tag.closing) {
                ended = isOneOf(tag.name, {"body", "html"});
                open.end(tag);
            } else {
                ended = false;
                if (!tag.selfClosing && !needsNoEndTag(tag.name))
                    open.start(tag);
                if (!tag.selfClosing && holdsRawText(tag.name)) {
                    next = rawTextEnd(html, *next, tag.name);
                    if (*next == none)
                        return true;
                }
            }
        }
        if (!next)
            return true;
        at = *next;
    }
}

} // namespace ust::XML
