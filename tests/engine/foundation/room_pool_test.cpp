#include "foundation/room_pool.h"

#include <gmock/gmock.h>
#include <thread>
#include <vector>

using namespace ust;

namespace {

std::vector<int> listOf(std::size_t room) {
    std::vector<int> list(room, 7);
    list.reserve(room);
    return list;
}

TEST(RoomPool, LendsTheRoomGivenBackEmptyLastGivenFirst) {
    using Pool = RoomPool<int, 4, 16>;
    Pool pool;
    EXPECT_EQ(pool.take().capacity(), 0U);
    std::vector<int> small = listOf(3);
    std::vector<int> large = listOf(12);
    const int* smallData = small.data();
    const int* largeData = large.data();
    pool.give(std::move(small));
    pool.give(std::move(large));
    const std::vector<int> first = pool.take();
    const std::vector<int> second = pool.take();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(first.data(), largeData);
    EXPECT_GE(first.capacity(), 12U);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(second.data(), smallData);
    EXPECT_EQ(pool.size(), 0U);
    EXPECT_EQ(pool.take().capacity(), 0U);
}

TEST(RoomPool, KeepsNoRoomBeyondItsBounds) {
    struct Case {
        const char* what;
        std::vector<std::size_t> given;
        std::size_t kept;
    };
    const Case cases[] = {
        {"a list without room", {0}, 0},
        {"a list at the largest room", {16}, 1},
        {"a list past the largest room", {17}, 0},
        {"as many lists as the pool keeps", {1, 2, 3, 4}, 4},
        {"more lists than the pool keeps", {1, 2, 3, 4, 5, 6}, 4},
        {"large lists among small ones", {1, 40, 2, 17, 3}, 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        RoomPool<int, 4, 16> pool;
        for (const std::size_t room : test.given)
            pool.give(listOf(room));
        EXPECT_EQ(pool.size(), test.kept);
        for (std::size_t taken = 0; taken < test.kept; ++taken) {
            const std::vector<int> room = pool.take();
            EXPECT_TRUE(room.empty());
            EXPECT_GT(room.capacity(), 0U);
            EXPECT_LE(room.capacity(), 16U);
        }
        EXPECT_EQ(pool.take().capacity(), 0U);
    }
}

TEST(RoomPool, GivesEachThreadAPoolOfItsOwn) {
    using Pool = RoomPool<double, 8, 8>;
    Pool::ofThread().give(std::vector<double>(4));
    EXPECT_EQ(&Pool::ofThread(), &Pool::ofThread());
    std::size_t keptElsewhere = 1;
    std::thread([&] { keptElsewhere = Pool::ofThread().size(); }).join();
    EXPECT_EQ(keptElsewhere, 0U);
    EXPECT_EQ(Pool::ofThread().size(), 1U);
    EXPECT_EQ(Pool::ofThread().take().capacity(), 4U);
}

} // namespace
