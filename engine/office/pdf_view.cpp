#include "office/pdf_view.h"

#include "document/conductor.h"
#include "html/html_renderer.h"
#include "office/pdf.h"

#include <ust/text_settings.h>

namespace ust {

std::shared_ptr<PDF> PdfView::shownPdf() const {
    const DocumentPtr document = conductor_.document();
    PDF* pdf = PDF::of(document.get());
    return pdf && conductor_.renderer()->isPdfMode() ? std::shared_ptr<PDF>(document, pdf) : nullptr;
}

/// Each page is a section, which holds the page's own texts: a paragraph that runs on from the page before is that
/// page's, and its place tells where it is.
std::size_t PdfView::currentPage() const {
    const DocumentPosition position = conductor_.engine()->getPosition();
    const Page* page = position.getPage();
    const Section* section = page && page->section ? page->section : position.section;
    return section ? section->index : 0;
}

void PdfView::resize(Size size) {
    constexpr long toleratedGrowth = 120;
    size_ = size;
    if (size.width > drawnSize_.width + toleratedGrowth || size.height > drawnSize_.height + toleratedGrowth)
        renderPdfPage();
}

void PdfView::renderPdfPage() {
    const auto pdf = shownPdf();
    if (!pdf)
        return;
    drawnSize_ = size_;
    const auto renderer = conductor_.renderer();
    const std::size_t page = currentPage();
    if (const auto image = pdf->writePageImage(page, drawnSize_.width))
        renderer->setLayoutOption(layoutOption_PdfImage, *image);
    if (const auto descriptor = pdf->getPageJson(page)) {
        renderer->setLayoutOption(layoutOption_PdfLayout, *descriptor);
        renderer->setLayoutOption(layoutOption_PdfUpdate, "");
    }
}

void PdfView::renderPdfPageZoomed(const PdfRect& region, double zoom) const {
    const auto pdf = shownPdf();
    if (const auto image = pdf ? pdf->writePageImage(currentPage(), drawnSize_.width, zoom, region) : std::nullopt)
        conductor_.renderer()->setLayoutOption(layoutOption_PdfImageArea, *image);
}

} // namespace ust
