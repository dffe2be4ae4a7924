/// Counts the seconds spent with the open book. It belongs to the main thread.
///
/// Passive time runs while the reading screen is in front, active time while the book plays, and closed time while it
/// plays with the application in the background.
#pragma once

#include "account/user_storage.h"

#include <functional>

namespace lq {

class LQReadingTimeHelper {
public:
    /// Seconds since 1970.
    using Clock = std::function<double()>;

    static LQReadingTimeHelper& instance();
    /// Drops the periods that an earlier run left open.
    LQReadingTimeHelper(LQUserStorage& storage, Clock now);

    void readingTimeReset();
    void readingTimePassiveStart();
    void readingTimePassiveEnd();
    void readingTimeActiveStart();
    void readingTimeActiveEnd();
    void readingTimeClosedStart();
    void readingTimeClosedEnd();

    /// Adds the counters to the open book's statistics, and resets them.
    void saveReadingTime();

private:
    struct Period;

    bool isRunning(const Period& period) const;
    void start(const Period& period);
    void drop(const Period& period);
    /// Adds the time since the period's start to its counter.
    void count(const Period& period);

    static const Period passive_;
    static const Period active_;
    static const Period closed_;

    LQUserStorage& storage_;
    Clock now_;
};

} // namespace lq
