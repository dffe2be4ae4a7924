#include "office/docx_paragraph.h"

#include "foundation/text.h"

namespace ust {

using Kind = DocxInline::Kind;

void DocxParagraph::addText(std::string_view text, DocxFormats formats) {
    // Line ends in a text element only lay out the file. A text without them, as one run of a hundred megabytes may
    // be, is not copied.
    std::string withoutLineEnds;
    if (text.find_first_of("\n\r") != std::string_view::npos) {
        withoutLineEnds = text;
        std::erase_if(withoutLineEnds, [](char c) { return c == '\n' || c == '\r'; });
    }
    const std::string_view kept = withoutLineEnds.empty() ? text : withoutLineEnds;
    if (kept.empty())
        return;
    isEmpty_ = false;
    nameLink(kept);

    // Editors cut runs at every spelling check and revision, also inside words.
    if (!hints_.inlines.empty() && hints_.inlines.back().kind == Kind::Text && hints_.inlines.back().formats == formats)
        extendLast(kept);
    else
        add(Kind::Text, kept, formats);
}

void DocxParagraph::addTab(DocxFormats formats) {
    isEmpty_ = false;
    nameLink(" ");
    add(Kind::Tab, " ", formats);
}

void DocxParagraph::addBreak() {
    nameLink(" ");
    add(Kind::Break, " ");
}

void DocxParagraph::breakUnlessAtLineStart() {
    if (!hints_.inlines.empty() && hints_.inlines.back().kind != Kind::Break &&
        hints_.inlines.back().kind != Kind::Picture)
        addBreak();
}

void DocxParagraph::beginDrawing() {
    isEmpty_ = false;
    for (const std::size_t link : openLinks_)
        hints_.links[link].holdsPicture = true;
    hints_.pictures.emplace_back();
    add(Kind::Picture, " ");
}

void DocxParagraph::describeDrawing(std::string_view description) {
    if (hints_.inlines.empty() || hints_.inlines.back().kind != Kind::Picture)
        return;
    hints_.pictures.back().description = description;
    nameLink(" ");
    nameLink(description);
    nameLink(" ");
    extendLast(description);
    extendLast(" ");
}

void DocxParagraph::markDrawingDecorative() {
    if (!hints_.pictures.empty())
        hints_.pictures.back().decorative = true;
}

void DocxParagraph::setDrawingFile(const ManifestItem* file) {
    if (!hints_.pictures.empty() && !hints_.pictures.back().file)
        hints_.pictures.back().file = file;
}

void DocxParagraph::addLabel(std::string_view label) {
    std::string kept;
    for (const char c : label) {
        if (!isSpace(c))
            kept += c;
        else if (!kept.empty() && kept.back() != ' ')
            kept += ' ';
    }
    if (kept.empty())
        return;
    const auto shift = static_cast<std::uint32_t>(kept.size());
    content_.insert(0, kept);
    numberLength_ = shift;
    for (DocxInline& piece : hints_.inlines)
        piece.end += shift;
    // The number joins the text that it begins, in that text's formats: the page then shows the sentence that it
    // begins as one element, which a screen reader reads whole where the reading stands.
    if (hints_.inlines.empty() || hints_.inlines.front().kind != Kind::Text)
        hints_.inlines.insert(hints_.inlines.begin(), {Kind::Text, shift, {}});
}

std::size_t DocxParagraph::beginLink(std::string address) {
    add(Kind::Link, "");
    hints_.links.push_back({.address = std::move(address)});
    openLinks_.push_back(hints_.links.size() - 1);
    return hints_.links.size() - 1;
}

void DocxParagraph::endLink() {
    if (openLinks_.empty())
        return;
    std::string& name = hints_.links[openLinks_.back()].label;
    if (name.ends_with(' '))
        name.pop_back();
    openLinks_.pop_back();
}

void DocxParagraph::nameLink(std::string_view words) {
    if (openLinks_.empty())
        return;
    // The innermost link that is open holds them; a link's name is its words with their white space collapsed.
    std::string& name = hints_.links[openLinks_.back()].label;
    for (const char c : words) {
        if (!isSpace(c))
            name += c;
        else if (!name.empty() && name.back() != ' ')
            name += ' ';
    }
}

void DocxParagraph::add(Kind kind, std::string_view text, DocxFormats formats) {
    hints_.inlines.push_back({kind, 0, formats});
    extendLast(text);
}

void DocxParagraph::extendLast(std::string_view text) {
    // Room for a long text at once, rather than by doubling, which could leave twice its size.
    if (content_.capacity() - content_.size() < text.size())
        content_.reserve(content_.size() + std::max(text.size(), content_.size()));
    for (const char c : text) {
        if (!isSpace(c))
            content_ += c;
        else if (!content_.empty() && content_.back() != ' ')
            content_ += ' ';
    }
    hints_.inlines.back().end = static_cast<std::uint32_t>(content_.size());
}

DocxRenderHints DocxParagraph::moveInto(Text& text) {
    while (!openLinks_.empty())
        endLink();
    if (content_.ends_with(' '))
        content_.pop_back();
    // A break at the end, as after a display formula, starts no line.
    if (!hints_.inlines.empty() && hints_.inlines.back().kind == Kind::Break)
        hints_.inlines.pop_back();
    for (DocxInline& piece : hints_.inlines)
        piece.end = std::min(piece.end, static_cast<std::uint32_t>(content_.size()));
    text.content = std::move(content_);
    text.setNumberLength(std::min(numberLength_, static_cast<std::uint32_t>(text.content.size())));
    return std::move(hints_);
}

} // namespace ust
