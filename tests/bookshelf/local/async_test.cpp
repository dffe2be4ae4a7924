#include "local/async.h"
#include "support/http_server.h"

#include <gmock/gmock.h>

#include <QCoreApplication>

namespace test {
namespace {

TEST(PoolWork, EndsOnTheCallingThreadAndNeverOnceItsContextHasGone) {
    int argumentCount = 0;
    const QCoreApplication application(argumentCount, nullptr);
    const std::thread::id caller = std::this_thread::get_id();

    QObject kept;
    std::thread::id worker;
    std::optional<std::thread::id> endedOn;
    const auto result = bs::runInPool(
        &kept,
        [&] {
            worker = std::this_thread::get_id();
            return 42;
        },
        [&](int value) { endedOn = value == 42 ? std::optional(std::this_thread::get_id()) : std::nullopt; });

    // The handler of work whose context goes first is dropped, on the thread that gave it.
    auto gone = std::make_unique<QObject>();
    Gate contextIsGone;
    std::optional<std::thread::id> droppedOn;
    auto witness = std::shared_ptr<int>(new int, [&](int* held) {
        droppedOn = std::this_thread::get_id();
        delete held;
    });
    bool lateEnd = false;
    const auto late = bs::runInPool(
        gone.get(), [&] { return contextIsGone.waitFor(std::chrono::minutes(1)); },
        [&lateEnd, witness](bool) { lateEnd = true; });
    witness.reset();
    gone.reset();
    contextIsGone.open();

    EXPECT_EQ(result.get(), 42);
    EXPECT_TRUE(late.get());
    bs::waitForPool();
    QCoreApplication::processEvents();
    EXPECT_NE(worker, caller);
    EXPECT_EQ(endedOn, caller);
    EXPECT_FALSE(lateEnd);
    EXPECT_EQ(droppedOn, caller);
}

} // namespace
} // namespace test
