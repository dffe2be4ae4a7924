#include "reader/book_outline.h"

#include "shell/text_format.h"

#include <ust/contents.h>
#include <ust/meta.h>
#include <ust/playback.h>
#include <ust/position.h>

#include <algorithm>

namespace lq {

BookOutline::BookOutline(std::vector<Heading> headings, double audioLength, double firstEntry)
    : headings_(std::move(headings)), audioLength_(audioLength), firstEntry_(firstEntry) {
    for (const Heading& heading : headings_)
        audioStarts_.push_back(audioStarts_.back() + heading.audioLength);
    // What no heading accounts for comes before the first.
    const double leadIn = std::max(0.0, audioLength_ - audioStarts_.back());
    for (double& start : audioStarts_)
        start += leadIn;
}

BookOutline BookOutline::ofOpenBook() {
    std::vector<Heading> headings(ust_reader_headings_getCount());
    for (unsigned index = 0; index < headings.size(); ++index) {
        headings[index] = {trimmed(textOrEmpty(ust_reader_headings_getText(index))),
                           static_cast<int>(ust_reader_headings_getLevel(index)),
                           ust_reader_headings_getRelativePosition(index), ust_reader_headings_getAudioLength(index)};
    }
    // For an index past the last heading the engine gives the position of the book's first entry.
    const auto firstEntry = ust_reader_headings_getRelativePosition(static_cast<unsigned>(headings.size()));
    return {std::move(headings), ust_reader_meta_getAudioLength(), firstEntry};
}

std::optional<unsigned> BookOutline::valid(unsigned index) const {
    return index < headings_.size() ? std::optional(index) : std::nullopt;
}

double BookOutline::timeInHeading(unsigned index) const {
    double seconds = headings_[index].audioLength;
    for (unsigned next = index + 1; next < headings_.size() && headings_[next].level > headings_[index].level; ++next)
        seconds += headings_[next].audioLength;
    return seconds;
}

std::optional<unsigned> currentHeading(const BookOutline& outline) {
    return outline.valid(ust_reader_headings_getCurrent());
}

double shownPosition() {
    return ust_reader_playback_isAtEnd() ? 1 : ust_reader_relativeposition_get();
}

} // namespace lq
