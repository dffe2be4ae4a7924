/// Brings decoded sound to the reading speed, one buffer of a stream after another. Its engine owns it.
#pragma once

#include "audio/citc.h"

#include <optional>

namespace ust {

class ITC {
public:
    /// Replaces the samples, perhaps by none: some are held back for the next call. False, with the samples left as
    /// they are, for a speed or a format that cannot be processed.
    bool apply(int sampleRate, int channels, CITC::Samples& samples, double speed);

    /// Drops the samples held back, which do not belong before the sound after a jump.
    void reset() { setup_.reset(); }

private:
    struct Setup {
        int sampleRate;
        int channels;
        double speed;

        bool operator==(const Setup&) const = default;
    };

    CITC processor_;
    std::optional<Setup> setup_;
    bool usable_ = false;
    CITC::Samples scratch_;
};

} // namespace ust
