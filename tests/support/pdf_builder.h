/// Small PDF files for tests. Pages are 612 by 792 points, and text is 10-point Courier: 6 points a character. A page's
/// own drawing may also use `/Z`, the same font with glyphs that take no room.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace test {

struct Pdf {
    struct Line {
        /// From the left and the top of the uncropped page to the start of the baseline: its right end when the line
        /// is written from the right.
        double x;
        int y;
        /// ASCII, and the letters of "λόγος", "żółć", "שלום" (with the points "ָ" and "ֹ"), "حَبيبي" (with its
        /// mark) and "إلا الطلاب", the ligatures "ﬁ", "لا" and "الله", each one glyph, a dash "–", an ellipsis
        /// "…", a soft hyphen and the hyphen U+2010. Marks take no room.
        std::string text;
        /// Drawn character by character from `x` leftwards, as right-to-left text is; otherwise from `x` rightwards
        /// as it is given, which for right-to-left text is the order in which it is shown.
        bool fromTheRight = false;
    };
    struct Page {
        std::vector<Line> lines;
        /// More for the content stream and for the page's dictionary.
        std::string drawing;
        std::string entries;
        /// When set, stands in the place of the page's dictionary, as in a damaged file.
        std::string object;
    };
    struct OutlineEntry {
        std::u16string title;
        int page;
        std::vector<OutlineEntry> children;
    };

    std::vector<Page> pages;
    std::vector<OutlineEntry> outline;
    /// More for the catalogue.
    std::string entries;
    /// With a security handler the file is locked by `password`. Its pages must then be empty.
    std::string securityHandler;
    std::string password;

    std::string bytes() const;
};

/// The codes that draw a line's text in the font of the pages, `/F`, for a page's own drawing.
std::string encoded(std::string text);

/// A file of the objects, numbered from 1, with `trailer` the trailer's entries past its size (its `/Root` at least).
/// Where `lost` names an object, the table of objects leads nowhere for it, and a reader finds it only by rebuilding
/// the table.
std::string fileOfObjects(const std::vector<std::string>& objects, const std::string& trailer, std::size_t lost = 0);

/// Lines 12 points apart, from (72, 100) down.
Pdf::Page pageOfLines(const std::vector<std::string>& lines);

} // namespace test
