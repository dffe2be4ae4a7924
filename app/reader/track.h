/// The stretch of the book that the position slider spans: from one heading to the next. A plain value.
#pragma once

#include "reader/book_outline.h"

namespace lq {

struct TrackInfo {
    std::string elapsed;
    /// 0 to 1.
    double sliderPosition = 0;
    std::string remaining;

    bool operator==(const TrackInfo&) const = default;
};

/// Positions are seconds while narration plays, and otherwise fractions of the book.
class Track {
public:
    /// Without a heading the track is what comes before the first one, from the book's first entry; it may be the whole
    /// book.
    Track(const BookOutline& outline, std::optional<unsigned> heading, bool narrated);

    bool isNarrated() const { return narrated_; }
    std::optional<unsigned> heading() const { return heading_; }

    /// Where narration plays, `position` is in seconds. Otherwise it is the reader's word, and `textPosition` the place
    /// of the text that holds it: a text's words come a few events after the text itself, so while the reader is in the
    /// text where the track begins, the track stands at its start.
    TrackInfo infoAt(double position, std::optional<double> textPosition = {}) const;
    TrackInfo infoAtSlider(double slider) const;
    /// Where narration plays, the time that `position` has reached within the track and the track's length, in words:
    /// "15 seconds of 1 minute". Empty within the track's first second, where its heading tells the place, and where
    /// narration does not play.
    std::string spokenAt(double position) const;
    /// The slider's right end stays within the track.
    double positionAtSlider(double slider) const;

private:
    TrackInfo describe(double offset, double slider) const;

    std::optional<unsigned> heading_;
    bool narrated_;
    double start_ = 0;
    double end_ = 0;
};

} // namespace lq
