/// A page scanned askew, whose hidden text the character recognition set on baselines at the angle of the scan. The
/// passes read its text turned level, as the page would stand had it been scanned straight, so that each line follows
/// its own baseline; the boxes made of it are then turned back to where the page shows them. Used on the thread that
/// reads the file.
#pragma once

#include "office/pdf_page.h"

namespace ust {

class PdfSkew {
public:
    /// That of most of the words that run across the page. None where they are level, or steeper than a scan is set,
    /// as a line set at an angle on purpose is: the line pass follows such a line glyph by glyph.
    static PdfSkew of(const platform::PdfPageText& text);

    explicit operator bool() const { return sine_ != 0; }
    /// Turns what the file draws about the middle of the page until its lines are level.
    void level(platform::PdfPageText& text) const;
    /// Turns the boxes back, each word with them.
    void restore(std::vector<PdfBox>& boxes) const;

private:
    /// By `sine` clockwise on the page.
    platform::PdfRect turned(const platform::PdfRect& rect, double sine) const;
    std::pair<double, double> turned(double x, double y, double sine) const;

    double sine_ = 0;
    double cosine_ = 1;
    double middleX_ = 0;
    double middleY_ = 0;
};

} // namespace ust
