#include "reader/reading_time.h"

#include "shell/text_format.h"

#include <datasync/reading.h>
#include <glib.h>

#include <algorithm>

namespace lq {
namespace {

/// What the helper keeps is its own bookkeeping, none of it a choice of the reader's.
constexpr LQUserStorage::Origin program = LQUserStorage::Origin::Program;

constexpr char playingKey[] = "READING_TIME_IS_PLAYING";

} // namespace

struct LQReadingTimeHelper::Period {
    const char* counterKey;
    const char* dateKey;
};

const LQReadingTimeHelper::Period LQReadingTimeHelper::passive_{"READING_TIME_PASSIVE_COUNTER",
                                                                "READING_TIME_PASSIVE_DATE"};
const LQReadingTimeHelper::Period LQReadingTimeHelper::active_{"READING_TIME_ACTIVE_COUNTER",
                                                               "READING_TIME_ACTIVE_DATE"};
const LQReadingTimeHelper::Period LQReadingTimeHelper::closed_{"READING_TIME_CLOSED_COUNTER",
                                                               "READING_TIME_CLOSED_DATE"};

LQReadingTimeHelper& LQReadingTimeHelper::instance() {
    static LQReadingTimeHelper helper(LQUserStorage::instance(),
                                      [] { return static_cast<double>(g_get_real_time()) / G_USEC_PER_SEC; });
    return helper;
}

LQReadingTimeHelper::LQReadingTimeHelper(LQUserStorage& storage, Clock now) : storage_(storage), now_(std::move(now)) {
    for (const Period& period : {passive_, active_, closed_})
        drop(period);
}

void LQReadingTimeHelper::readingTimeReset() {
    for (const Period& period : {passive_, active_, closed_})
        storage_.setValue({}, period.counterKey, program);
    storage_.setBool(false, playingKey, program);
}

void LQReadingTimeHelper::readingTimePassiveStart() {
    readingTimeClosedEnd();
    drop(closed_);
    start(passive_);
}

void LQReadingTimeHelper::readingTimePassiveEnd() {
    count(passive_);
    drop(passive_);
}

void LQReadingTimeHelper::readingTimeActiveStart() {
    storage_.setBool(true, playingKey, program);
    start(active_);
    if (isRunning(closed_))
        start(closed_);
}

void LQReadingTimeHelper::readingTimeActiveEnd() {
    if (!isRunning(active_))
        return;
    count(active_);
    drop(active_);
    readingTimeClosedEnd();
    storage_.setBool(false, playingKey, program);
}

void LQReadingTimeHelper::readingTimeClosedStart() {
    start(closed_);
}

void LQReadingTimeHelper::readingTimeClosedEnd() {
    if (!isRunning(closed_) || !storage_.boolForKey(playingKey))
        return;
    count(closed_);
    // The application is still in the background, but what has been counted must not be counted again.
    start(closed_);
}

void LQReadingTimeHelper::saveReadingTime() {
    const auto seconds = [this](const Period& period) {
        return static_cast<unsigned>(storage_.integerForKey(period.counterKey));
    };
    datasync_lumenquill_saveReadingTime(seconds(passive_), seconds(active_), seconds(closed_));
    g_debug("ReadingTime passive %u, active %u, closed %u", seconds(passive_), seconds(active_), seconds(closed_));
    readingTimeReset();
}

bool LQReadingTimeHelper::isRunning(const Period& period) const {
    return storage_.valueForKey(period.dateKey).has_value();
}

void LQReadingTimeHelper::start(const Period& period) {
    storage_.setValue(fixedPoint(now_(), 6), period.dateKey, program);
}

void LQReadingTimeHelper::drop(const Period& period) {
    storage_.setValue({}, period.dateKey, program);
}

void LQReadingTimeHelper::count(const Period& period) {
    if (const auto date = storage_.valueForKey(period.dateKey)) {
        const auto seconds = static_cast<long long>(std::max(0.0, now_() - leadingNumber(*date)));
        storage_.setInteger(storage_.integerForKey(period.counterKey) + seconds, period.counterKey, program);
    }
}

} // namespace lq
