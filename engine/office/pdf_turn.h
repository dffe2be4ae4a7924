/// A page whose text runs down, up or upside down as the page is shown, as a page that the file turns a quarter turn
/// shows a book set upright. The passes read its text in its own frame, where its lines run across from the left, so
/// that every rule of lines, paragraphs and cut words holds there as it does on an upright page, also over the ends of
/// pages; the boxes made of it are then turned back to where the page shows them. Used on the thread that reads the
/// file.
#pragma once

#include "office/pdf_page.h"

namespace ust {

class PdfTurn {
public:
    /// The direction of most of the page's letters, in quarter turns clockwise: none where most run from the left.
    static PdfTurn of(const platform::PdfPageText& text);

    explicit operator bool() const { return quarters_ != 0; }
    /// Turns what the file draws until most of its lines run from the left, and the page's size with it.
    void level(platform::PdfPageText& text) const;
    /// Turns the boxes back to where the page shows them, each word with them.
    void restore(std::vector<PdfBox>& boxes) const;

private:
    /// From the page as it is shown into its own frame, or back.
    platform::PdfRect turned(const platform::PdfRect& rect, bool back) const;

    int quarters_ = 0;
    /// Of the page as it is shown.
    double width_ = 0;
    double height_ = 0;
};

} // namespace ust
