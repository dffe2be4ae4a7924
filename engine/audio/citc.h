/// Changes the tempo of recorded speech and keeps its pitch, by dropping or repeating pitch-synchronous segments and
/// cross-fading the joins. It streams: audio held back by one call comes out of the next. One thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace ust {

class CITC {
public:
    using Samples = std::vector<std::int16_t>;

    /// Floors the speed to a 25 % grid from 75 % to 300 % and discards held audio. False for a higher speed or an
    /// unsupported format, after which `process` must not be called.
    bool setup(int speedPercent, int sampleRate, int channels);

    /// Appends to `output`.
    void process(std::span<const std::int16_t> input, Samples& output);

    struct Mode;
    struct Filter;

private:
    using Segment = std::span<const std::int16_t>;

    /// What becomes of a segment. The values are the letters of a mode's pattern.
    enum class Treatment : char {
        Keep = 'k',   ///< played, blended in from the dropped audio before it
        Drop = 'd',   ///< heard only as the fading start of the next kept segment
        Skip = 's',   ///< not heard
        Pass = 'p',   ///< played
        Hold = 'h',   ///< played, and kept to be played again
        Repeat = 'r', ///< played after the held segment has been played again
    };

    /// The last two values of a signal.
    using History = std::array<float, 2>;

    void findCuts(Segment block);
    void processBlockWithCuts(Segment block, Samples& output);
    void processBlockWithoutCuts(Segment block, Samples& output);
    Treatment treatment() const;
    void collect(Segment part);
    void finishSegment(Samples& output);
    void flushCrossfade(Samples& output);

    const Mode* mode_ = nullptr;
    const Filter* filter_ = nullptr;
    History input_{};
    History firstStage_{};
    History secondStage_{};
    bool cutAtNextCrossing_ = true;
    std::vector<std::size_t> cuts_;

    std::uint32_t segmentCounter_ = 0;
    /// The last block ended inside a segment, whose start waits in one of the overlap buffers.
    bool segmentPending_ = false;
    Samples fadeOut_;
    Samples fadeIn_;
    Samples repeated_;
};

} // namespace ust
