/// Where the paragraphs of a page begin, as the page parts them: after a wider gap between lines, at a first line
/// indented or after a short last line, at each item of a list, and at each row of a table and the text after it. A
/// paragraph runs on from the foot of one column to the top of the next. Any
/// thread may call it.
#pragma once

#include "office/pdf_page.h"

namespace ust {

/// A note is set at most this share of the size of its page's text, and a heading at least this many times it.
constexpr double noteSize = 0.9;
constexpr double headingSize = 1.15;
/// As a part of the font size, how far apart the ends of two lines of a justified column lie at most: such a line
/// reaches its margin but for the rounding of the file's numbers.
constexpr double justifiedEnd = 0.05;
/// How many of the lines around a line end at one place at least, where a justified column ends: ragged lines that end
/// close to their margin meet at one place now and then.
constexpr std::size_t fewestJustifiedEnds = 4;

/// Of most of the boxes, in points.
double textSizeOf(const std::vector<PdfBox>& boxes);

/// Puts the notes that stand at the foot of a column, set smaller under its text and before the next column, after the
/// page's text and before the notes of its last column, which stand there already: the paragraph at the column's foot
/// runs on into the next column past them, and the notes read column by column. Their boxes are numbered again in
/// their new order.
void moveColumnNotesAfterTheText(std::vector<PdfBox>& boxes);

/// Where a page's paragraphs begin, and what its lines showed of its margins.
struct PdfParagraphStarts {
    /// For each box, whether a paragraph begins with it. The first box begins one.
    std::vector<bool> starts;
    /// Whether the page's lines end alike and begin ragged, as right-to-left lines that an office suite sets flush
    /// left: the room that a line leaves stands at its start.
    bool linesBeginRagged = false;
};

/// Where the paragraphs of the page of these boxes begin. `phrasesBrokenAtSpaces` tells that the page's producer broke
/// its lines of Thai, Lao, Khmer or Myanmar only at their spaces: the word that a line of them ends short of is the
/// next line's whole first phrase.
PdfParagraphStarts paragraphStarts(const std::vector<PdfBox>& boxes, bool phrasesBrokenAtSpaces);

/// Whether the paragraph whose line holds the box `last`, where the text of a page ends, goes on in the line that holds
/// the box `first` of the next page, where its text begins: as from one column to the next, the one line is full and
/// the other begins at the margin of the line below it, in the same direction and much the same size, and begins no
/// item of a list. `phrasesBrokenAtSpaces` is the first page's, as `paragraphStarts` takes it, and
/// `beforeBeginsRagged` whether that page's lines begin ragged, as `paragraphStarts` found them.
bool runsOnOverPage(const std::vector<PdfBox>& before, std::size_t last, const std::vector<PdfBox>& after,
                    std::size_t first, bool phrasesBrokenAtSpaces, bool beforeBeginsRagged);

} // namespace ust
