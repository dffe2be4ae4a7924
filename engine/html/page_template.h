/// All of a reader page but its body: the host's template, the engine's defaults, and the reader's settings.
#pragma once

#include "html/book_kind.h"
#include "html/layout_options.h"

namespace ust {

struct PageSettings {
    LayoutOptions options;
    bool screenReaderRunning = false;
    /// A page ends with a button to the next one, or with a notice that the book ends.
    bool showDocumentNavigation = true;
    bool pdfMode = false;
};

struct TemplateSection {
    /// Of the first six kinds every section is written. Of the others only the first, so the host's hide the defaults.
    enum class Kind {
        Javascript = 1,
        Css,
        HtmlHeader,
        BodyBeforeContent,
        BodyAfterContent,
        BodyAfterLastContent,
        JavascriptVars = 16,
        CssVars,
        JavascriptJQuery,
        JavascriptCommon,
        JavascriptFormat,
        CssCommon,
        CssFonts,
        NextDocument,
        LastDocument,
        HtmlStart,
        HeadToBody,
        HtmlEnd,
    };

    Kind kind;
    std::string content;
};

/// Never changes once made, so any thread may write with it.
class PageTemplate {
public:
    /// One without sections.
    PageTemplate() = default;
    /// The defaults take the options as they are now.
    PageTemplate(std::string_view hostTemplate, const PageSettings& settings, BookKind book);

    std::string beforeBody(const PageSettings& settings) const;
    std::string afterBody(const PageSettings& settings, bool isLastPage) const;

private:
    using Kind = TemplateSection::Kind;

    std::string head(const PageSettings& settings) const;
    std::string_view first(Kind kind) const;
    std::string every(Kind kind) const;

    std::vector<TemplateSection> sections_;
};

/// Splits a template at its tags. What stands before the first tag is dropped, and so are empty sections.
std::vector<TemplateSection> parseTemplate(std::string_view text);

} // namespace ust
