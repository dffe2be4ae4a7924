#include "office/pdf.h"

#include "foundation/identifiers.h"
#include "foundation/number_text.h"
#include "foundation/text.h"

#include <cmath>

namespace ust {
namespace {

std::string quoted(std::string_view text) {
    return '"' + replaceAll(replaceAll(text, "\\", "\\\\"), "\"", "\\\"") + '"';
}

/// A box that reads on in the line of the box before it, as a row of a matrix in its formula's line, says so by what
/// stands between their texts there: the page gives the screen reader the two as one line. The box keeps its own
/// place, which the outlines of what is read and the pointer take.
std::string describe(const PdfBox& box, const PdfParagraph& paragraph, const PdfBox* lineBefore) {
    std::string described = quoted(box.id()) + ": { \"x\": " + formatSignificant(box.rect.left) +
                            ", \"x2\": " + formatSignificant(box.rect.right) +
                            ", \"y\": " + formatSignificant(box.rect.top) +
                            ", \"y2\": " + formatSignificant(box.rect.bottom) +
                            ", \"parId\": " + quoted(paragraph.id()) + ", \"text\": " + quoted(box.text);
    if (lineBefore)
        described += std::string(", \"joins\": ") + (lineBefore->joinsNext ? "\"\"" : "\" \"");
    return described + " }";
}

/// Of a box of the paragraph's part, the box before it whose line it reads on in: one within a formula's tall
/// delimiters, or after them level with what they enclose, goes on in the formula's line.
const PdfBox* lineBefore(const PdfPage& page, const PdfParagraph& paragraph, std::size_t box) {
    return box > paragraph.firstBox && page.boxes[box].withinDelimiters ? &page.boxes[box - 1] : nullptr;
}

double distanceTo(const PdfBox::Word& word, double x) {
    return std::max({word.left - x, x - word.right, 0.0});
}

std::string stretchOf(const PdfBox::Word& word) {
    return formatSignificant(word.left) + '#' + formatSignificant(word.right);
}

} // namespace

PDF* PDF::of(Document* document) {
    auto* pdfDocument = dynamic_cast<PdfDocument*>(document);
    return pdfDocument && pdfDocument->pdf ? &*pdfDocument->pdf : nullptr;
}

PDF::PDF(platform::PdfFile file, std::vector<PdfPage> pages, PdfSettings settings)
    : pages_(std::move(pages)), settings_(settings), renderer_(std::move(file)) {
    for (std::size_t page = 0; page < pages_.size(); ++page) {
        for (const PdfParagraph& paragraph : pages_[page].paragraphs) {
            if (!paragraph.continued) {
                paragraphByTextId_.emplace(paragraph.textId, paragraphs_.size());
                paragraphs_.push_back({{{page, &paragraph}}});
            } else if (paragraph.number < paragraphs_.size()) {
                paragraphs_[paragraph.number].parts.push_back({page, &paragraph});
            }
        }
    }
}

std::optional<std::string> PDF::writePageImage(std::size_t pageIndex, int viewWidth, double zoom,
                                               const std::optional<PdfRect>& region) {
    if (pageIndex >= pages_.size())
        return std::nullopt;
    PdfRenderer::Request request = requestFor(pages_[pageIndex], viewWidth, zoom);
    request.region = region.value_or(request.region);
    auto image = renderer_.render(request);
    if (!region && pageIndex + 1 < pages_.size())
        renderer_.prepare(requestFor(pages_[pageIndex + 1], viewWidth, zoom));
    return image;
}

PdfRenderer::Request PDF::requestFor(const PdfPage& page, int viewWidth, double zoom) const {
    constexpr double scaleForUnknownView = 2;
    constexpr int defaultWidthFactor = 100;
    double scale = scaleForUnknownView;
    if (viewWidth > 1) {
        const int factor = settings_.widthFactor != 0 ? settings_.widthFactor : defaultWidthFactor;
        scale = std::min<double>(viewWidth, factor * std::log2(viewWidth)) / page.width;
    }
    return {page.index, {0, 0, page.width, page.height}, ((zoom - 1) * settings_.zoomWeight + 1) * scale};
}

std::optional<std::string> PDF::getPageJson(std::size_t pageIndex) const {
    if (pageIndex >= pages_.size())
        return std::nullopt;
    const PdfPage& page = pages_[pageIndex];
    std::string json = "{ \"id\": " + quoted(page.id()) + ", \"height\": " + formatSignificant(page.height) +
                       ", \"width\": " + formatSignificant(page.width) +
                       ", \"prevId\": " + quoted(pageIndex > 0 ? pages_[pageIndex - 1].id() : "") +
                       ", \"nextId\": " + quoted(pageIndex + 1 < pages_.size() ? pages_[pageIndex + 1].id() : "") +
                       ", \"boxes\": {";
    for (const PdfParagraph& paragraph : page.paragraphs) {
        for (std::size_t box = paragraph.firstBox; box < paragraph.endBox; ++box)
            json += (box > 0 ? "," : "") + describe(page.boxes[box], paragraph, lineBefore(page, paragraph, box));
    }
    return base64Encode(json + "} }\n");
}

std::vector<const PdfBox*> PDF::boxesOf(const ParagraphPlace& place) const {
    std::vector<const PdfBox*> boxes;
    for (const auto& [page, part] : place.parts) {
        for (std::size_t box = part->firstBox; box < part->endBox; ++box)
            boxes.push_back(&pages_[page].boxes[box]);
    }
    return boxes;
}

const PDF::ParagraphPlace* PDF::findParagraph(const std::string& textId) const {
    const auto found = paragraphByTextId_.find(textId);
    return found == paragraphByTextId_.end() ? nullptr : &paragraphs_[found->second];
}

std::string PDF::getParagraphId(const std::string& textId) const {
    const ParagraphPlace* place = findParagraph(textId);
    return place ? place->paragraph().id() : textId;
}

std::string PDF::locateParagraph(const std::string& textId) const {
    const ParagraphPlace* place = findParagraph(textId);
    const auto boxes = place ? boxesOf(*place) : std::vector<const PdfBox*>();
    return boxes.empty() ? textId : boxes.front()->id();
}

std::optional<PDF::WordPlace> PDF::getBoxIdAt(const std::string& textId, std::size_t offset) const {
    const ParagraphPlace* place = findParagraph(textId);
    const auto boxes = place ? boxesOf(*place) : std::vector<const PdfBox*>();
    for (auto box = boxes.begin(); box != boxes.end(); ++box) {
        const PdfBox& shown = **box;
        if (offset >= shown.paragraphOffset + shown.lengthInParagraph())
            continue;
        // Each word but the first has a space before it.
        const auto after = std::ranges::find_if(
            shown.words, [&](const PdfBox::Word& word) { return shown.paragraphOffset + word.offset > offset + 1; });
        const PdfBox::Word& word = *std::prev(after);
        WordPlace found{shown.id(), stretchOf(word)};
        if (after == shown.words.end() && shown.joinsNext && std::next(box) != boxes.end())
            found.continuation = (*std::next(box))->id() + '#' + stretchOf((*std::next(box))->words.front());
        return found;
    }
    return std::nullopt;
}

std::optional<PDF::TextPlace> PDF::resolveParagraphOffset(std::string_view paragraphId, std::string_view boxId,
                                                          double x) const {
    const auto number = leadingNumber<std::size_t>(paragraphId.substr(paragraphId.find('_') + 1));
    if (number >= paragraphs_.size() || paragraphs_[number].paragraph().id() != paragraphId)
        return std::nullopt;
    const ParagraphPlace& place = paragraphs_[number];
    const auto boxes = boxesOf(place);
    const auto box = std::ranges::find(boxes, boxId, &PdfBox::id);
    if (box == boxes.end())
        return std::nullopt;

    const PdfBox& shown = **box;
    const auto distance = [x](const PdfBox::Word& word) { return distanceTo(word, x); };
    const PdfBox::Word& word = x == 0 ? shown.words.front() : *std::ranges::min_element(shown.words, {}, distance);
    const std::string section = sectionId(place.parts.front().page);
    const std::string& textId = place.paragraph().textId;
    if (&word == &shown.words.front() && box != boxes.begin() && (*std::prev(box))->joinsNext) {
        const PdfBox& before = **std::prev(box);
        return TextPlace{section, textId, before.paragraphOffset + before.words.back().offset};
    }
    return TextPlace{section, textId, shown.paragraphOffset + word.offset};
}

} // namespace ust
