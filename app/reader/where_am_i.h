/// The summary that tells the reader where in the book they are. It belongs to the main thread.
#pragma once

#include "reader/book_outline.h"
#include "reader/reading_source.h"

namespace lq {

struct Whereabouts {
    std::optional<Heading> heading;
    /// The current page, counted from 0; none before the first page.
    std::optional<unsigned> page;
    std::optional<std::string> pageLabel;
    std::string firstPageLabel;
    std::string lastPageLabel;
    unsigned pageCount = 0;
    double relativePosition = 0;
    /// Only while narration is in use.
    std::optional<double> audioPosition;
    double audioLength = 0;

    static Whereabouts inOpenBook(const BookOutline& outline, bool usingBookAudio);
};

std::string whereAmISummary(const ReadingSource& source, const Whereabouts& here);
/// As the book numbers its pages, "752 of 758"; where it numbers them otherwise, as in "vii" or "A-3", the label and
/// its place among them, "vii, page 3 of 200". Before the first page it names the page that comes, never one that the
/// book lacks: "Before page 752 of 758". For a book with pages.
std::string pagePlace(const Whereabouts& here);

} // namespace lq
