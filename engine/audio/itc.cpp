#include "audio/itc.h"

#include "foundation/log.h"

#include <cmath>

namespace ust {

bool ITC::apply(int sampleRate, int channels, CITC::Samples& samples, double speed) {
    if (const Setup wanted{sampleRate, channels, speed}; setup_ != wanted) {
        constexpr double absurdSpeed = 100;
        setup_ = wanted;
        usable_ =
            std::abs(speed) < absurdSpeed && processor_.setup(static_cast<int>(100 * speed), sampleRate, channels);
        if (!usable_)
            ustLog(LogLevel::Debug, "apply", "Failed to setup ITC: %f, %d, %d", speed, sampleRate, channels);
    }
    if (!usable_)
        return false;
    scratch_.clear();
    processor_.process(samples, scratch_);
    samples.swap(scratch_);
    return true;
}

} // namespace ust
