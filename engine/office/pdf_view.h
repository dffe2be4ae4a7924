/// Keeps the page that shows a PDF as pictures supplied with the one at the reading position. The conductor owns it,
/// and the host's main thread calls it. Outside the PDF layout it does nothing.
#pragma once

#include "platform/pdf_file.h"

namespace ust {

class Conductor;
class PDF;

class PdfView {
public:
    /// In pixels; -1 until the page has said.
    struct Size {
        int width = -1;
        int height = -1;
    };

    explicit PdfView(const Conductor& conductor) : conductor_(conductor) {}

    /// The open book's, while it is shown in the PDF layout; otherwise null.
    std::shared_ptr<PDF> shownPdf() const;

    void setSize(Size size) { size_ = size; }
    /// Also draws the page again if the view has grown too much for the picture that it has.
    void resize(Size size);

    /// Sends the current page's picture and its boxes.
    void renderPdfPage();
    /// Sends a sharper picture of a region of it.
    void renderPdfPageZoomed(const platform::PdfRect& region, double zoom) const;

private:
    std::size_t currentPage() const;

    const Conductor& conductor_;
    Size size_;
    Size drawnSize_;
};

} // namespace ust
