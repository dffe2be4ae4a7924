/// The headings of the open book, read from the engine once so that nothing has to walk them again. A plain value.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lq {

struct Heading {
    std::string text;
    int level = 1;
    double relativePosition = 0;
    /// Seconds of narration up to the next heading of any level.
    double audioLength = 0;
};

class BookOutline {
public:
    BookOutline() = default;
    /// `firstEntry` is the relative position at which the book's text begins.
    BookOutline(std::vector<Heading> headings, double audioLength, double firstEntry = 0);
    static BookOutline ofOpenBook();

    const std::vector<Heading>& headings() const { return headings_; }
    double audioLength() const { return audioLength_; }
    double firstEntry() const { return firstEntry_; }

    /// An index from the engine, whose way of saying "none" is an index out of range.
    std::optional<unsigned> valid(unsigned index) const;

    /// The second at which a heading begins; the book's length for the index after the last.
    double audioStart(unsigned index) const { return audioStarts_.at(index); }
    /// The heading's narration together with that of its sub-headings.
    double timeInHeading(unsigned index) const;

private:
    std::vector<Heading> headings_;
    double audioLength_ = 0;
    double firstEntry_ = 0;
    std::vector<double> audioStarts_{0};
};

/// The heading that holds the reading position.
std::optional<unsigned> currentHeading(const BookOutline& outline);

/// How far the reader is, as a fraction of the book to show: 1 once playing has run out at its end, where the position
/// itself stands at the start of the last phrase.
double shownPosition();

} // namespace lq
