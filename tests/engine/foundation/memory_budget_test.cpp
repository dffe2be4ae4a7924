#include "foundation/memory_budget.h"

#include <gmock/gmock.h>
#include <memory>
#include <thread>

using namespace ust;

namespace {

constexpr std::size_t mib = 1 << 20;

std::unique_ptr<char[]> take(std::size_t bytes) {
    return std::unique_ptr<char[]>(new char[bytes]);
}

class Budget : public testing::Test {
protected:
    Budget() { MemoryBudget::setLimit(64 * mib); }
    ~Budget() override { MemoryBudget::setLimit(0); }
};

TEST_F(Budget, CountsOnlyWhatTheScopeTookWhateverItGivesBack) {
    // A block held before any scope, or by an earlier scope that the next one goes on from, as a page is written
    // after the book was divided.
    for (const bool fromEarlierScope : {false, true}) {
        std::unique_ptr<char[]> earlier;
        std::int64_t heldBefore = 0;
        if (fromEarlierScope) {
            const MemoryBudget::Scope scope;
            earlier = take(32 * mib);
            heldBefore = MemoryBudget::held();
        } else {
            earlier = take(32 * mib);
        }
        const MemoryBudget::Scope scope(heldBefore);
        const auto own = take(24 * mib);
        earlier.reset();
        const std::int64_t counted = heldBefore + std::int64_t{24 * mib};
        EXPECT_GE(MemoryBudget::held(), counted) << fromEarlierScope;
        EXPECT_THROW(take(64 * mib - counted + 8 * mib), TooLargeForMemory) << fromEarlierScope;
    }
}

TEST_F(Budget, WhatTheScopeGivesBackLeavesItsCount) {
    const MemoryBudget::Scope scope;
    const std::int64_t start = MemoryBudget::held();
    take(48 * mib).reset();
    EXPECT_EQ(MemoryBudget::held(), start);
    EXPECT_NO_THROW(take(60 * mib));

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "The sanitizers' hooks count only what the scope's own thread gives back";
#endif
    // Given back on another thread, while the scope is open.
    auto block = take(48 * mib);
    std::thread([&] { block.reset(); }).join();
    EXPECT_LT(MemoryBudget::held(), std::int64_t{mib});
    EXPECT_NO_THROW(take(60 * mib));
}

} // namespace
