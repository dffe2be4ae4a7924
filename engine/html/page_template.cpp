#include "html/page_template.h"

#include "html/page_defaults.h"

#include <algorithm>
#include <set>

namespace ust {
namespace {

using Kind = TemplateSection::Kind;

struct KindRow {
    Kind kind;
    std::string_view tag;
    /// For a section of the head: the comment before it, and the element around it.
    std::string_view comment;
    std::string_view element;
};

constexpr KindRow kinds[] = {
    {Kind::Javascript, "[Javascript]", "CUSTOM JS", "script"},
    {Kind::Css, "[CSS]", "CUSTOM CSS", "style"},
    {Kind::HtmlHeader, "[HTMLHeader]", "CUSTOM HEADER"},
    {Kind::BodyBeforeContent, "[HTMLBodyBeforeContent]"},
    {Kind::BodyAfterContent, "[HTMLBodyAfterContent]"},
    {Kind::BodyAfterLastContent, "[HTMLBodyAfterContentLastDocument]"},
    {Kind::JavascriptVars, "[JavascriptVars]", "vars", "script"},
    {Kind::CssVars, "[CSSVars]", "css vars", "style"},
    {Kind::JavascriptJQuery, "[JavascriptJQuery]", "jquery", "script"},
    {Kind::JavascriptCommon, "[JavascriptCommon]", "common", "script"},
    {Kind::JavascriptFormat, "[JavascriptFormat]", "format", "script"},
    {Kind::CssCommon, "[CSSCommon]", "css common", "style"},
    {Kind::CssFonts, "[CSSFonts]", "fonts", "style"},
    {Kind::NextDocument, "[HTMLNextDocument]"},
    {Kind::LastDocument, "[HTMLLastDocument]"},
    {Kind::HtmlStart, "[HTMLStart]"},
    {Kind::HeadToBody, "[HTMLHeadToBody]"},
    {Kind::HtmlEnd, "[HTMLEnd]"},
};

/// `gap` stands around the content and behind the end tag.
void appendToHead(std::string& head, const TemplateSection& section, std::string_view gap) {
    const KindRow& row = *std::ranges::find(kinds, section.kind, &KindRow::kind);
    head.append("<!-- ").append(row.comment).append(" -->\n");
    if (row.element.empty()) {
        head += section.content;
        return;
    }
    head.append("<").append(row.element).append(">").append(gap).append(section.content).append(gap);
    head.append("</").append(row.element).append(">").append(gap);
}

} // namespace

std::vector<TemplateSection> parseTemplate(std::string_view text) {
    std::vector<TemplateSection> sections;
    while (!text.empty()) {
        const auto tag = std::ranges::find_if(kinds, [&](const KindRow& row) { return text.starts_with(row.tag); });
        const std::size_t length = tag != std::end(kinds) ? tag->tag.size() : std::min(text.find('[', 1), text.size());
        if (tag != std::end(kinds))
            sections.push_back({tag->kind});
        else if (!sections.empty())
            sections.back().content += text.substr(0, length);
        text.remove_prefix(length);
    }
    std::erase_if(sections, [](const TemplateSection& section) { return section.content.empty(); });
    return sections;
}

PageTemplate::PageTemplate(std::string_view hostTemplate, const PageSettings& settings, BookKind book)
    : sections_(parseTemplate(hostTemplate)) {
    addGeneratedSections(sections_, settings, book);
}

std::string PageTemplate::beforeBody(const PageSettings& settings) const {
    std::string text(first(Kind::HtmlStart));
    text.append(head(settings)).append(first(Kind::HeadToBody)).append(every(Kind::BodyBeforeContent));
    return text;
}

std::string PageTemplate::afterBody(const PageSettings& settings, bool isLastPage) const {
    std::string text;
    if (settings.showDocumentNavigation)
        text = first(isLastPage ? Kind::LastDocument : Kind::NextDocument);
    text.append(every(isLastPage ? Kind::BodyAfterLastContent : Kind::BodyAfterContent)).append(first(Kind::HtmlEnd));
    return text;
}

std::string PageTemplate::head(const PageSettings& settings) const {
    std::string text;
    std::set<Kind> written;
    for (const TemplateSection& section : sections_) {
        const bool isReplaceable = section.kind >= Kind::JavascriptVars && section.kind <= Kind::CssFonts;
        if (isReplaceable && written.insert(section.kind).second)
            appendToHead(text, section, "\n");
    }
    if (!written.contains(Kind::CssVars))
        text += settingsBlock(settings);
    for (const TemplateSection& section : sections_) {
        if (section.kind <= Kind::HtmlHeader)
            appendToHead(text, section, "");
    }
    return text;
}

std::string_view PageTemplate::first(Kind kind) const {
    const auto found = std::ranges::find(sections_, kind, &TemplateSection::kind);
    return found == sections_.end() ? std::string_view() : found->content;
}

std::string PageTemplate::every(Kind kind) const {
    std::string text;
    for (const TemplateSection& section : sections_) {
        if (section.kind == kind)
            text += section.content;
    }
    return text;
}

} // namespace ust
