#include "reader/reading_time.h"
#include "support/folders.h"

#include <gmock/gmock.h>

namespace lq {
namespace {

using testing::ElementsAre;

class ReadingTime : public testing::Test {
protected:
    /// Passive, active and closed.
    std::vector<long long> counters() const {
        return {storage.integerForKey("READING_TIME_PASSIVE_COUNTER"),
                storage.integerForKey("READING_TIME_ACTIVE_COUNTER"),
                storage.integerForKey("READING_TIME_CLOSED_COUNTER")};
    }

    const test::TempFolder folder;
    LQUserStorage storage{folder / "defaults"};
    double now = 1000;
    LQReadingTimeHelper time{storage, [this] { return now; }};
};

TEST_F(ReadingTime, CountsEachSpanOnce) {
    time.readingTimePassiveStart();
    time.readingTimeActiveStart();
    now += 10.6;
    time.readingTimePassiveEnd();
    time.readingTimeClosedStart();
    now += 20.1;
    time.readingTimeClosedEnd();
    time.readingTimeActiveEnd();
    now += 40;
    time.readingTimePassiveStart();
    EXPECT_THAT(counters(), ElementsAre(10, 30, 20));
}

TEST_F(ReadingTime, IgnoresAClockThatWentBackAndPeriodsOfAnEarlierRun) {
    time.readingTimePassiveStart();
    time.readingTimeActiveStart();
    now -= 500;
    time.readingTimePassiveEnd();
    now += 9000;
    LQReadingTimeHelper(storage, [this] { return now; }).readingTimeActiveEnd();
    EXPECT_THAT(counters(), ElementsAre(0, 0, 0));
}

} // namespace
} // namespace lq
