#include "html/page_ids.h"

#include "foundation/text.h"

#include <lq/percent_escape.h>

namespace ust {
namespace {

/// Attributes that name ids, one or several parted by white space.
bool namesIds(std::string_view attribute) {
    return isOneOf(attribute,
                   {"aria-activedescendant", "aria-controls", "aria-describedby", "aria-details", "aria-errormessage",
                    "aria-flowto", "aria-labelledby", "aria-owns", "for", "headers", "itemref", "list"});
}

/// Attributes that may lead to an element of their own file, as "#" and its id.
bool leadsToId(std::string_view attribute) {
    return isOneOf(attribute, {"href", "usemap"});
}

/// As a quoted CSS string, which a file's name may need.
void appendCssString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\f')
            out += c == '"' ? "\\22 " : c == '\\' ? "\\5c " : "\\a ";
        else
            out += c;
    }
    out += '"';
}

} // namespace

std::string PageIds::qualified(const std::string& file, const std::string& id) {
    std::string qualified =
        lq::percentEscaped(file, [](unsigned char byte) { return !isSpace(static_cast<char>(byte)) && byte != '%'; });
    return qualified.append(1, '#').append(id);
}

std::string PageIds::claim(const std::string& file, const std::string& id) {
    if (id.empty())
        return id;
    const auto [owner, isFirst] = ownerOfId_.try_emplace(id, &file);
    if (isFirst || *owner->second == file)
        return id;
    std::string moved = qualified(file, id);
    moved_.insert(moved);
    return moved;
}

std::string PageIds::of(const std::string& file, const std::string& id) const {
    if (moved_.empty() || id.empty())
        return id;
    std::string moved = qualified(file, id);
    return moved_.contains(moved) ? moved : id;
}

std::string PageIds::claim(const Text& text) {
    std::string element = qualified(text.srcFile, text.srcFragment());
    if (text.content.empty() || text.srcFragment().empty() || shownWithWords_.insert(element).second)
        return claim(text.srcFile, text.srcFragment());
    // The serial number tells apart the texts that read one element.
    return rereadings_[&text] = std::move(element) + "#" + std::to_string(text.serial());
}

std::string PageIds::of(const Text& text) const {
    const auto found = rereadings_.find(&text);
    return found == rereadings_.end() ? of(text.srcFile, text.srcFragment()) : found->second;
}

std::optional<std::string> PageIdsInUse::referring(std::string_view file, std::string_view attribute,
                                                   std::string_view value) const {
    if (!ids_.movesAny())
        return std::nullopt;
    const std::string_view local = localName(attribute);
    // A reference claims no id: only the element that has it does.
    const auto onPage = [&](std::string_view id) { return ids_.of(std::string(file), std::string(id)); };
    if (namesIds(local)) {
        std::string ids;
        for (const std::string_view id : tokenize(value, whiteSpace)) {
            if (!id.empty())
                ids += (ids.empty() ? "" : " ") + onPage(id);
        }
        return ids;
    }
    if (leadsToId(local))
        return value.starts_with('#') ? std::optional("#" + onPage(value.substr(1))) : std::nullopt;
    // A drawing's paint, clip, mask, marker or filter, in an attribute of its own or in a style.
    if (value.find('(') == std::string_view::npos)
        return std::nullopt;
    std::string written;
    std::size_t from = 0;
    for (std::optional<CssAddress> address; (address = findCssAddress(value, from)) && !address->id.empty();) {
        const std::string shown = onPage(address->id);
        written.append(value, from, address->start - from);
        if (shown == address->id) {
            written.append(value, address->start, address->end - address->start);
        } else {
            written += "url(";
            appendCssString(written, "#" + shown);
            written += ')';
        }
        from = address->end;
    }
    return from == 0 ? std::nullopt : std::optional(written.append(value, from));
}

void writeTextId(Markup& page, const PageIdsInUse& ids, const Text& text, bool mayShareElement) {
    const std::string id = mayShareElement ? ids(text) : ids(text.srcFile, text.srcFragment());
    page.attribute("id", id);
    if (id != text.srcFragment())
        page.attribute("textId", text.srcFragment());
}

} // namespace ust
