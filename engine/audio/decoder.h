/// A stream of recorded sound that knows its format and is positioned by time. One thread at a time.
#pragma once

#include "foundation/ustream.h"

namespace ust {

class Decoder : public ustream {
public:
    virtual int getSamplesPerSecond() const = 0;
    virtual int getBitsPerSample() const = 0;
    virtual int getNumChannels() const = 0;

    virtual double tellSeconds() const = 0;
    virtual bool seekSeconds(double seconds) = 0;
    /// How far, in seconds, a reached position may lie from the one asked for.
    virtual double getSeekTolerance() const = 0;
};

} // namespace ust
