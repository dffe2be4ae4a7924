#include "office/pdf_scripts.h"

#include <cmath>

namespace ust {
namespace {

using platform::PdfRect;

/// How far apart two glyphs that touch stand at most, as a part of their size.
constexpr double touchingGap = 0.05;

/// Whether the word is a script of the letter `base`, smaller than it and begun where it ends, its middle `above` or
/// below the letter's.
bool isScriptOf(const PdfLineWord& script, const PdfLineWord& base, bool above) {
    if (script.characters.empty() || base.characters.empty() || script.rotation != 0 || base.rotation != 0 ||
        script.fontSize >= base.fontSize)
        return false;
    const PdfRect of = extentOf(base);
    const PdfRect rect = extentOf(script);
    const bool side = above ? rect.middle() < of.middle() : rect.middle() > of.middle();
    return side && std::abs(rect.left - of.right) <= touchingGap * base.fontSize;
}

} // namespace

void readUpperScriptsFirst(std::vector<PdfLine>& lines) {
    // A line of the upper script alone is left empty, and taken out once the page's scripts are read.
    bool emptied = false;
    for (std::size_t at = 1; at + 1 < lines.size(); ++at) {
        PdfLine& letterLine = lines[at - 1];
        const PdfLine& lowerLine = lines[at];
        PdfLine& upperLine = lines[at + 1];
        // The limits of a big operator, which go on from it already, are read lower first.
        if (letterLine.words.empty() || lowerLine.words.size() != 1 || upperLine.words.empty() ||
            lowerLine.goesOnFromLineBefore || upperLine.goesOnFromLineBefore)
            continue;
        const PdfLineWord& letter = letterLine.words.back();
        const PdfLineWord& lower = lowerLine.words.front();
        const PdfLineWord& upper = upperLine.words.front();
        if (!isScriptOf(lower, letter, false) || !isScriptOf(upper, letter, true) ||
            extentOf(upper).bottom > extentOf(lower).bottom)
            continue;
        letterLine.words.push_back(std::move(upperLine.words.front()));
        upperLine.words.erase(upperLine.words.begin());
        emptied = emptied || upperLine.words.empty();
    }
    if (emptied)
        std::erase_if(lines, [](const PdfLine& line) { return line.words.empty(); });
}

} // namespace ust
