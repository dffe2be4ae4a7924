/// PDF files set as a typesetter sets them, through Pango and Cairo. Fonts come from their files alone, whatever else
/// the machine has: "DejaVu Serif" (with its bold) and "Noto Serif CJK JP".
#pragma once

#include <memory>
#include <string>

namespace test {

struct PrintedStyle {
    std::string font = "DejaVu Serif";
    /// In points.
    double size = 10;
    bool bold = false;
    bool justified = false;
    /// Of the first line.
    double indent = 0;
};

class PrintedPdf {
public:
    using Style = PrintedStyle;

    /// Pages of A4.
    PrintedPdf();
    ~PrintedPdf();
    PrintedPdf(const PrintedPdf&) = delete;
    PrintedPdf& operator=(const PrintedPdf&) = delete;

    /// Text set from the left and the top of its first line, in lines as wide as `width` at most. Gives the height of
    /// its lines.
    double text(double left, double top, double width, const std::string& text, const Style& style = {});
    /// Text set in lines from the top down, each at most `height` long, the first with its right side at `right` and
    /// each further line to the left of the one before, as vertical Japanese is.
    void verticalText(double right, double top, double height, const std::string& text, const Style& style = {});
    void nextPage();
    /// Ends the file.
    std::string bytes();

private:
    struct Drawing;
    std::unique_ptr<Drawing> drawing_;
};

} // namespace test
