/// Orders everything that happens to settings within this process. The wall clock cannot: it is coarse and may go back.
#pragma once

#include <cstdint>

namespace datasync {

class EditClock {
public:
    using Tick = std::uint64_t;

    static Tick current() { return ticks_; }
    static Tick advance() { return ++ticks_; }

private:
    static inline Tick ticks_ = 0;
};

} // namespace datasync
