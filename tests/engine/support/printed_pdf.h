/// PDF files set as a word processor or a typesetter sets them, through Pango and Cairo. Each text is set in the one
/// family that its style names, from that family's own files, so that the other fonts of the machine cannot change
/// what a test sees.
#pragma once

#include <memory>
#include <string>

namespace test {

/// Where the lines of a paragraph stand in their width: flush with the side that their direction starts from, in the
/// middle, or flush with the other side.
enum class PrintedAlignment { Start, Centre, End };

struct PrintedStyle {
    /// The family as fontconfig names it, with its regular and bold faces.
    std::string font = "DejaVu Serif";
    /// In points.
    double size = 10;
    bool bold = false;
    bool justified = false;
    /// Of the first line.
    double indent = 0;
    /// Added after each letter, in points: negative for a condensed line, positive for one whose letters are spaced
    /// out.
    double letterSpacing = 0;
    PrintedAlignment alignment = PrintedAlignment::Start;
    /// The direction of a paragraph without a strong letter, or of every paragraph where it is not `ownDirection`.
    bool rightToLeft = false;
    /// Whether each paragraph runs in the direction of its first strong letter.
    bool ownDirection = true;
};

class PrintedPdf {
public:
    using Style = PrintedStyle;

    /// Pages of A4.
    PrintedPdf();
    ~PrintedPdf();
    PrintedPdf(const PrintedPdf&) = delete;
    PrintedPdf& operator=(const PrintedPdf&) = delete;

    /// Text set from the left and the top of its first line, in lines as wide as `width` at most, or in lines parted
    /// only at its line breaks when `width` is 0. Paragraphs run in the direction that the style gives them. Gives
    /// the height of its lines. Fails the test when the style's font is not installed.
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
