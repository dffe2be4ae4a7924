#include "support/goal.h"

#include "office/pdf_reading_order.h"

namespace {

constexpr std::size_t lettersInLine = 2'000;
constexpr std::size_t linesInPage = 10;

/// Hebrew letters in words of five, drawn from the right, each letter a word of Poppler's; with `pointed`, each
/// with a point that Poppler gives as a word of its own, where it stands: at the letter's origin, its left end.
ust::PdfLine lineOf(bool pointed) {
    ust::PdfLine line;
    double right = 50 + 8.0 * lettersInLine;
    for (std::size_t letter = 0; letter < lettersInLine; ++letter) {
        const bool lastOfWord = letter % 5 == 4;
        const double left = right - 6;
        line.words.push_back(
            {.characters = {{.code = U'\u05D0' + static_cast<char32_t>(letter % 27), .box = {left, 90, right, 100}}},
             .fontSize = 10,
             .spaceAfter = lastOfWord});
        if (pointed)
            line.words.push_back({.characters = {{.code = U'\u05B8', .box = {left, 90, left, 100}}}, .fontSize = 10});
        right = left - (lastOfWord ? 3 : 0);
    }
    // Along the line, from the left.
    std::ranges::reverse(line.words);
    return line;
}

} // namespace

/// Marks that Poppler gives apart from their letters are joined to them in time that grows with the line: a page with
/// as many marks as letters has twice the characters. Before, each mark was looked for among all the units of its line
/// and taken out of them: 96 times as long.
LQ_GOAL(PdfMarks) {
    const std::vector<ust::PdfLine> pointed(linesInPage, lineOf(true));
    const std::vector<ust::PdfLine> plain(linesInPage, lineOf(false));
    const auto reading = [](const std::vector<ust::PdfLine>& page) {
        return [&page] {
            for (const ust::PdfLine& line : page)
                benchmark::DoNotOptimize(ust::readingOrder(line));
        };
    };
    goal.atMost("time to read a page of 20,000 letters each with a mark set apart, against one without marks",
                bench::ratioByTurns([&] { return bench::seconds(reading(pointed), 1); },
                                    [&] { return bench::seconds(reading(plain), 1); }, 7),
                4);
}
