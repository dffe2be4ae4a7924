#include "books/last_read.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

TEST(LastRead, NamesTheLargestWholeUnit) {
    const auto now = sys_days{2024y / March / 10} + 12h;
    for (const auto& [time, text] : {
             std::pair{"2024-03-07T11:00:00Z", "Last read 3 days ago"},
             {"2024-03-07 11:00:00Z", "Last read 3 days ago"},
             {"2024-03-10T10:59:00", "Last read 1 hour ago"},
             {"2024-02-10T12:00:01Z", "Last read 4 weeks ago"},
             {"2024-02-10T12:00:00Z", "Last read 1 month ago"},
             {"2022-01-01T00:00:00Z", "Last read 2 years ago"},
             {"2024-03-10T11:59:30Z", "New edition"},
             {"2025-01-01T00:00:00Z", "New edition"},
             {"", "New edition"},
         })
        EXPECT_EQ(lq::lastReadText(time, now), text) << time;
}

} // namespace
