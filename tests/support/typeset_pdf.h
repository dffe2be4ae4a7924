/// PDF files set from known texts by Pango and Cairo, as a word processor or a typesetter would make them. Each text
/// is set in the one font that it names, so that the other fonts of the machine cannot change what a test sees.
#pragma once

#include <string>
#include <vector>

namespace test {

struct TypesetText {
    /// Paragraphs apart at each "\n", each in the direction of its first strong letter.
    std::string text;
    /// Its family as fontconfig names it, such as "DejaVu Sans".
    std::string family;
    double size = 12;
    /// Of the top left corner, in points from the top left of a 612 by 792 page.
    double x = 72;
    double y = 72;
    /// When set, the paragraphs are wrapped to it and justified.
    double width = 0;
    /// Of each paragraph's first line.
    double indent = 0;
    /// Added after each letter: negative for a condensed line, positive for one whose letters are spaced out.
    double letterSpacing = 0;
    /// From one baseline to the next, as a multiple of the font's own line height; 0 for the font's own.
    double lineSpacing = 0;
};

/// One page for each list of texts. Fails the test when a font is not installed.
std::string typesetPdf(const std::vector<std::vector<TypesetText>>& pages);

} // namespace test
