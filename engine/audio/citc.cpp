#include "audio/citc.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace ust {

struct CITC::Mode {
    int speedPercent;
    /// Output length over input length, for audio in which no segments are found.
    double ratio;
    /// The treatment of consecutive segments, repeating.
    std::string_view pattern;

    bool slowsDown() const { return ratio > 1; }
};

/// A second-order Butterworth low-pass with a 200 Hz corner.
struct CITC::Filter {
    int sampleRate;
    float gain;
    float a1;
    float a2;

    float next(float x, const History& in, const History& out) const {
        return gain * x + 2 * gain * in[0] + gain * in[1] - a1 * out[0] - a2 * out[1];
    }
};

namespace {

constexpr std::size_t blockLength = 1024;
constexpr int speedStep = 25;
constexpr int slowestSpeed = 75;

constexpr CITC::Mode modes[] = {
    {75, 1.33333333, "rph"},
    {100, 1, ""},
    {125, 0.8, "kkkdk"},
    {150, 0.66666666, "kkd"},
    {175, 0.57142857, "dkdkkdk"},
    {200, 0.5, "dk"},
    {225, 0.44444444, "skdkdkdkd"},
    {250, 0.4, "skdkd"},
    {275, 0.36363636, "skdskdskdkd"},
    {300, 0.33333333, "skd"},
};

constexpr CITC::Filter filters[] = {
    {11025, 0.00300289f, -1.839117f, 0.8511284f}, {16000, 0.0014605f, -1.889033f, 0.894874f},
    {22050, 0.0007805f, -1.919445f, 0.922566f},   {32000, 0.000375f, -1.944478f, 0.945978f},
    {44100, 0.000199f, -1.959707f, 0.960503f},
};

const CITC::Filter* findFilter(int sampleRate, int channels) {
    const auto* filter = std::ranges::find(filters, sampleRate, &CITC::Filter::sampleRate);
    return channels == 1 && filter != std::end(filters) ? filter : nullptr;
}

void append(CITC::Samples& to, std::span<const std::int16_t> samples) {
    to.insert(to.end(), samples.begin(), samples.end());
}

} // namespace

bool CITC::setup(int speedPercent, int sampleRate, int channels) {
    const int speed = std::max(speedPercent / speedStep * speedStep, slowestSpeed);
    const auto* mode = std::ranges::find(modes, speed, &Mode::speedPercent);
    mode_ = mode != std::end(modes) ? mode : nullptr;
    filter_ = findFilter(sampleRate, channels);
    fadeOut_.clear();
    fadeIn_.clear();
    segmentCounter_ = 0;
    cutAtNextCrossing_ = true;
    return mode_ && filter_;
}

void CITC::process(std::span<const std::int16_t> input, Samples& output) {
    if (mode_->pattern.empty())
        return append(output, input);

    // A lone sample can be neither cut nor stretched.
    while (input.size() >= 2) {
        const Segment block = input.first(std::min(input.size(), blockLength));
        input = input.subspan(block.size());
        findCuts(block);
        if (cuts_.empty())
            processBlockWithoutCuts(block, output);
        else
            processBlockWithCuts(block, output);
    }
}

/// Cuts fall on every second upward zero crossing of the low-passed signal.
void CITC::findCuts(Segment block) {
    cuts_.clear();
    bool wasNegative = false;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const float x = block[i];
        const float first = filter_->next(x, input_, firstStage_);
        const float second = filter_->next(first, firstStage_, secondStage_);
        input_ = {x, input_[0]};
        firstStage_ = {first, firstStage_[0]};
        secondStage_ = {second, secondStage_[0]};

        // Judged as a whole sample, so that the filter's dying ripple in silence makes no crossings.
        const bool negative = second <= -1;
        if (wasNegative && !negative) {
            if (cutAtNextCrossing_)
                cuts_.push_back(i);
            cutAtNextCrossing_ = !cutAtNextCrossing_;
        }
        wasNegative = negative;
    }

    // In digital silence the history decays into denormal numbers, on which arithmetic is many times slower.
    constexpr float inaudible = 1e-10f;
    for (History* history : {&firstStage_, &secondStage_}) {
        if (std::abs((*history)[0]) + std::abs((*history)[1]) < inaudible)
            *history = {};
    }
}

void CITC::processBlockWithCuts(Segment block, Samples& output) {
    const Segment head = block.first(cuts_.front());
    if (segmentPending_) {
        collect(head);
        finishSegment(output);
    } else {
        ++segmentCounter_;
        append(output, head);
    }

    for (std::size_t i = 1; i < cuts_.size(); ++i) {
        ++segmentCounter_;
        collect(block.subspan(cuts_[i - 1], cuts_[i] - cuts_[i - 1]));
        finishSegment(output);
    }

    ++segmentCounter_;
    collect(block.subspan(cuts_.back()));
    segmentPending_ = true;
}

void CITC::processBlockWithoutCuts(Segment block, Samples& output) {
    const auto length = static_cast<double>(block.size());
    if (mode_->slowsDown()) {
        if (segmentPending_)
            finishSegment(output);
        const auto extra = static_cast<std::size_t>(length * (mode_->ratio - 1));
        append(output, block.first(extra));
        fadeOut_.assign(block.begin() + extra, block.end());
        fadeIn_.assign(block.begin(), block.end());
        flushCrossfade(output);
    } else {
        if (segmentPending_)
            flushCrossfade(output);
        append(output, block.first(static_cast<std::size_t>(length * mode_->ratio)));
    }
    segmentCounter_ = 0;
    segmentPending_ = false;
}

CITC::Treatment CITC::treatment() const {
    return static_cast<Treatment>(mode_->pattern[segmentCounter_ % mode_->pattern.size()]);
}

void CITC::collect(Segment part) {
    switch (treatment()) {
    case Treatment::Keep:
    case Treatment::Pass:
    case Treatment::Hold:
        return append(fadeIn_, part);
    case Treatment::Drop:
    case Treatment::Repeat:
        return append(fadeOut_, part);
    case Treatment::Skip:
        return;
    }
}

void CITC::finishSegment(Samples& output) {
    switch (treatment()) {
    case Treatment::Keep:
    case Treatment::Pass:
        return flushCrossfade(output);
    case Treatment::Hold:
        return append(output, fadeIn_);
    case Treatment::Repeat:
        repeated_ = fadeOut_;
        // A held segment that is much longer than this one would be heard as an echo.
        if (fadeIn_.size() / 2 >= repeated_.size())
            fadeIn_.clear();
        flushCrossfade(output);
        return append(output, repeated_);
    case Treatment::Drop:
    case Treatment::Skip:
        return;
    }
}

/// Writes all of `fadeIn_`, with `fadeOut_` dying away under its start.
void CITC::flushCrossfade(Samples& output) {
    if (fadeIn_.size() >= 2) {
        const auto last = static_cast<float>(fadeIn_.size() - 1);
        const std::size_t overlap = std::min(fadeIn_.size(), fadeOut_.size());
        for (std::size_t i = 0; i < overlap; ++i) {
            const float weight = static_cast<float>(i) / last;
            fadeIn_[i] = static_cast<std::int16_t>(fadeIn_[i] * weight + fadeOut_[i] * (1 - weight));
        }
    }
    append(output, fadeIn_);
    fadeIn_.clear();
    fadeOut_.clear();
}

} // namespace ust
