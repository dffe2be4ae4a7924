#include "reader/track.h"

#include "shell/localization.h"
#include "shell/text_format.h"

#include <algorithm>

namespace lq {

Track::Track(const BookOutline& outline, std::optional<unsigned> heading, bool narrated)
    : heading_(heading), narrated_(narrated) {
    const auto startOf = [&](unsigned index) {
        if (narrated)
            return outline.audioStart(index);
        return outline.valid(index) ? outline.headings()[index].relativePosition : 1.0;
    };
    start_ = heading ? startOf(*heading) : narrated ? 0 : outline.firstEntry();
    end_ = std::max(start_, startOf(heading ? *heading + 1 : 0));
}

TrackInfo Track::infoAt(double position, std::optional<double> textPosition) const {
    if (!narrated_ && position >= 1)
        return infoAtSlider(1);
    if (!narrated_ && textPosition && *textPosition <= start_)
        position = start_;
    const double offset = std::clamp(position - start_, 0.0, end_ - start_);
    return describe(offset, end_ > start_ ? offset / (end_ - start_) : 0);
}

TrackInfo Track::infoAtSlider(double slider) const {
    return describe((end_ - start_) * slider, slider);
}

std::string Track::spokenAt(double position) const {
    const double offset = std::clamp(position - start_, 0.0, end_ - start_);
    if (!narrated_ || offset < 1)
        return {};
    const auto spoken = [](double seconds) {
        return withSecondsToBookTime(static_cast<unsigned>(seconds), false, true);
    };
    return spoken(offset) + ' ' + LocalizedString("reader-whereami-of") + ' ' + spoken(end_ - start_);
}

TrackInfo Track::describe(double offset, double slider) const {
    if (!narrated_)
        return {"", slider, placePercentWithTenths(slider)};
    return {timeFormattedCompact(static_cast<unsigned>(offset)), slider,
            '-' + timeFormattedCompact(static_cast<unsigned>(end_ - start_ - offset))};
}

double Track::positionAtSlider(double slider) const {
    constexpr double almostEndOfNarration = 0.99999;
    constexpr double almostEndOfText = 0.9999;
    if (slider < 1)
        return start_ + (end_ - start_) * slider;
    return narrated_ ? start_ + (end_ - start_) * almostEndOfNarration : std::max(start_, end_ * almostEndOfText);
}

} // namespace lq
