#include "html/page_defaults.h"

#include "foundation/identifiers.h"
#include "foundation/text.h"
#include "html/markup.h"
#include "page_assets.h"

#include <span>

namespace ust {
namespace {

using Kind = TemplateSection::Kind;

/// A string literal that can stand inside a script element, whatever the text holds.
std::string scriptString(std::string_view text, char quote = '"') {
    std::string literal(1, quote);
    for (const unsigned char c : text) {
        if (c == quote || c == '\\') {
            literal += {'\\', static_cast<char>(c)};
        } else if (c < ' ' || c == '<') {
            constexpr std::string_view digits = "0123456789ABCDEF";
            literal += {'\\', 'x', digits[c >> 4], digits[c & 0xF]};
        } else {
            literal += static_cast<char>(c);
        }
    }
    return literal += quote;
}

/// A value that cannot end the style element around it.
std::string styleValue(std::string_view text) {
    return replaceAll(text, "<", "\\3C ");
}

std::string assignment(std::string_view variable, std::string_view value) {
    return std::string("$.reader.").append(variable).append(" = ").append(value).append(";\n");
}

std::string kindAssignment(std::string_view variable, std::span<const std::string_view> names, auto kind) {
    const auto index = static_cast<std::size_t>(kind);
    return index < names.size() ? assignment(variable, scriptString(names[index])) : "";
}

std::string readerVariables(BookKind book) {
    return R"(
$.reader = new Object();
$.reader.currentElement = null;
$.reader.currentElementEx = null;
$.reader.currentWordElement = null;
$.reader.currentWordElementEx = null;
$.reader.doFocus = true;
$.reader.isPlaying = false;
$.reader.isFingerReading = false;
)" + kindAssignment("formatType", formatTypeNames, book.format) +
           kindAssignment("bookType", bookTypeNames, book.type);
}

const std::string& fontFaces() {
    struct Font {
        std::string_view family;
        std::string_view latin;
        /// The letters of Polish, Czech, Turkish and the like, where they come in a file of their own.
        std::string_view extendedLatin;
    };
    static const std::string rules = [] {
        // Free look-alikes stand under the names of fonts that cannot be shipped.
        const Font fonts[] = {
            {"Open Sans", assets::font_open_sans, assets::font_open_sans_extended},
            {"Tiresias", assets::font_tiresias},
            {"OpenDyslexic", assets::font_opendyslexic},
            {"Comic Neue", assets::font_comic_neue},
            {"Libre Baskerville", assets::font_libre_baskerville, assets::font_libre_baskerville_extended},
            {"Century Gothic", assets::font_didact_gothic, assets::font_didact_gothic_extended},
            {"Luciole", assets::font_atkinson_hyperlegible, assets::font_atkinson_hyperlegible_extended},
            {"Arial", assets::font_arimo, assets::font_arimo_extended},
            {"Times New Roman", assets::font_tinos, assets::font_tinos_extended},
            {"Atkinson Hyperlegible", assets::font_atkinson_hyperlegible, assets::font_atkinson_hyperlegible_extended},
        };
        Markup text;
        const auto addRule = [&](std::string_view family, std::string_view woff2, std::string_view range) {
            text << "\n@font-face { \nfont-family: " << family << ";\n"
                 << range << "src: url(\"data:application/font-woff2;charset=utf-8;base64," << base64Encode(woff2)
                 << "\") format(\"woff2\");\n}\n";
        };
        for (const Font& font : fonts) {
            addRule(font.family, font.latin, "");
            if (!font.extendedLatin.empty())
                addRule(font.family, font.extendedLatin,
                        "unicode-range: U+100-130, U+132-151, U+154-2AF, U+1E00-1E9F;\n");
        }
        return text.take();
    }();
    return rules;
}

std::string fontsStyle(const LayoutOptions& options) {
    constexpr std::string_view iconSize =
        "height: 1rem; width: auto; background-repeat: no-repeat; background-size: 1rem auto;\n";
    Markup style;
    style << ".bookmark_container {\n    " << iconSize;
    style << "    content: url(" << styleValue(options[layoutOption_BookmarkImageSrc])
          << "); margin-left: 0.25rem;\n    filter: var(--ust-bookmark-icon-filter, none);\n}\n";
    style << ".bookmark_tail { white-space: nowrap; }\n\n";
    // A picture in a link would be read out as an object of the link, or as a blank one where it is hidden. Nor is it a
    // box drawn after the link: a line step of the caret that comes to such a box, as one that goes on below or above a
    // link that had the focus, finds no place in the text there, and the caret stays where it was. The icon is the
    // background of the empty inline's room, which holds no place, and the step goes on to the text beside it. Where
    // it would not stand out from the theme's colours, it is drawn in black or white (reader_theme_marks.js).
    style << ".hyperlink_container {\n    padding-left: 1rem; margin-left: 0.25rem;\n    background: url("
          << styleValue(options[layoutOption_LinkImageSrc])
          << ") center / contain no-repeat;\n    filter: var(--ust-link-icon-filter, none);\n}\n";
    // A picture in the button would be read out as an object after its prompt.
    style << ".nextDocument_inner::after {\n    content: \"\"; display: inline-block; width: 1rem; height: 1rem; "
             "vertical-align: middle; margin-left: 10px;\n    background: url("
          << styleValue(options[layoutOption_NextDocumentImageSrc]) << ") center / contain no-repeat;\n}\n";
    return (style << fontFaces()).take();
}

std::string nextDocumentBlock(const LayoutOptions& options) {
    const std::string& prompt = options[layoutOption_NextDocumentText];
    Markup block;
    block << R"html(<hr class="nextDocument">
<div class="nextDocument_outer">
<div class="nextDocument_inner" onclick="ust_nextDocument();")html";
    // Its prompt alone would not tell a screen reader what pressing it does.
    block.attribute("aria-label", options[layoutOption_NextDocumentName]);
    block << R"html(>
<span class="nextDocument_prompt">)html"
          << Escaped{prompt} << "</span>\n</div>\n</div>\n";
    return block.take();
}

std::string lastDocumentBlock(const LayoutOptions& options) {
    return "<hr class=\"nextDocument\">\n<div class=\"nextDocument_outer\"><span class=\"lastDocument_prompt\">" +
           xmlEscaped(options[layoutOption_LastDocumentText]) + "</span></div>\n";
}

std::string settingsScript(const PageSettings& settings) {
    const LayoutOptions& options = settings.options;
    const auto option = [&](std::string_view variable, int key) {
        return assignment(variable, scriptString(options[key]));
    };
    const auto pdfOption = [&](std::string_view variable, int key) {
        return settings.pdfMode && !options[key].empty() ? option(variable, key) : "";
    };
    Markup script;
    script << "ust_setFont_internal(" << scriptString(options[layoutOption_TextFont]) << ");\n"
           << option("sentenceTextColor", layoutOption_SentenceTextColor)
           << option("sentenceBackgroundColor", layoutOption_SentenceHighlightColor)
           << option("wordTextColor", layoutOption_WordTextColor)
           << option("wordBackgroundColor", layoutOption_WordHighlightColor)
           << option("sentenceBackgroundColorOn", layoutOption_SentenceHighlightStatus)
           << option("wordBackgroundColorOn", layoutOption_WordHighlightStatus)
           << assignment("screenReaderRunning", settings.screenReaderRunning ? "true" : "false")
           << option("initialHeadingText", layoutOption_HeadingText) << option("focusLines", layoutOption_FocusLines)
           << option("coverAltText", layoutOption_CoverImageAltText)
           << option("missingAltText", layoutOption_MissingAltText) << option("linkWord", layoutOption_LinkWord)
           << assignment("scrollType", scriptString(options[layoutOption_ScrollType], '\''))
           << pdfOption("bookmark_src", layoutOption_BookmarkImageSrc)
           << pdfOption("nextImageSrc", layoutOption_NextDocumentImageSrc)
           << pdfOption("lastDocumentText", layoutOption_LastDocumentText)
           << pdfOption("pdfImage", layoutOption_PdfImage) << pdfOption("pdfLayout", layoutOption_PdfLayout);
    return script.take();
}

std::string settingsStyle(const LayoutOptions& options) {
    Markup style;
    const auto declare = [&](std::string_view property, int key, std::string_view unit) {
        style << "    " << property << ": " << styleValue(options[key]) << unit << ";\n";
    };
    style << "html { \n";
    declare("font-size", layoutOption_TextSize, "%");
    declare("margin-left", layoutOption_Margins, "%");
    declare("margin-right", layoutOption_Margins, "%");
    declare("letter-spacing", layoutOption_LetterSpacing, "pt");
    declare("line-height", layoutOption_LineHeight, "%");
    declare("color", layoutOption_TextColor, "");
    declare("background-color", layoutOption_BackgroundColor, "");
    style << "}\n" << assets::controlsStyle;
    if (options[layoutOption_ShowAltText] == "false")
        style << ".alttext{ display: none; }\naside{ display: none; }\n";
    style << ".overlay { position: absolute; z-index: 100; " << styleValue(options[layoutOption_OverlayCSS]) << " }";
    return style.take();
}

} // namespace

void addGeneratedSections(std::vector<TemplateSection>& sections, const PageSettings& settings, BookKind book) {
    const auto add = [&](Kind kind, std::string_view content) { sections.push_back({kind, std::string(content)}); };
    add(Kind::JavascriptJQuery, assets::jquery);
    add(Kind::JavascriptVars, readerVariables(book));
    add(Kind::CssFonts, fontsStyle(settings.options));
    add(Kind::JavascriptCommon, settings.pdfMode ? assets::pdfScript : assets::readerScript);
    add(Kind::CssCommon, settings.pdfMode ? assets::pdfStyle : assets::readerStyle);
    if (settings.pdfMode) {
        add(Kind::HtmlHeader,
            R"(<meta name="viewport" content="user-scalable=no, initial-scale=1, maximum-scale=1, minimum-scale=1, )"
            R"(width=device-width, height=device-height, target-densitydpi=device-dpi" />)");
        add(Kind::BodyBeforeContent, "<script>init()</script>");
    }
    add(Kind::NextDocument, nextDocumentBlock(settings.options));
    add(Kind::LastDocument, lastDocumentBlock(settings.options));
    add(Kind::HtmlStart, R"(<!DOCTYPE html PUBLIC " -//W3C//DTD XHTML 1.1//EN" )"
                         R"("http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd"><html><head><meta charset="utf-8"/>)");
    // A page of text holds all it shows in one object for a screen reader, drawn as though it were not there. Told
    // of the place that takes the focus, the screen reader then hears of that one object, and of what it holds only as
    // it asks; without it, the web view tells of every block of the body before the place is read, and a chapter of a
    // thousand paragraphs kept the screen reader silent for seconds.
    add(Kind::HeadToBody, settings.pdfMode ? "</head><body>" : R"(</head><body><div class="ust_page" role="group">)");
    add(Kind::HtmlEnd, settings.pdfMode ? "</body></html>" : "</div></body></html>");
}

std::string settingsBlock(const PageSettings& settings) {
    return "\n<script>\n" + settingsScript(settings) + "</script>\n<style>\n" + settingsStyle(settings.options) +
           "</style>\n\n";
}

} // namespace ust
