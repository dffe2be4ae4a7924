#include "foundation/attribute_list.h"
#include "foundation/memory_budget.h"
#include "foundation/sanitized_heap.h"
#include "foundation/xml_parser.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <libxml/xmlmemory.h>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace ust;

namespace {

constexpr std::size_t mib = 1 << 20;

std::unique_ptr<char[]> take(std::size_t bytes) {
    return std::unique_ptr<char[]>(new char[bytes]);
}

class Budget : public testing::Test {
protected:
    Budget() {
        MemoryBudget::setLimit(64 * mib);
        // Sets the markup library's allocation functions up, as the first load does.
        EXPECT_TRUE(XML::isWellFormed("<a/>"));
    }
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

TEST_F(Budget, AnAttributeListWhoseCopyIsRefusedGivesBackWhatItTook) {
    XML::AttributeList list;
    list.emplace_back("id", "p1");
    list.emplace_back("title", std::string(80 * mib, 't'));
    const MemoryBudget::Scope scope;
    const std::int64_t start = MemoryBudget::held();
    EXPECT_THROW(XML::AttributeList{list}, TooLargeForMemory);
    EXPECT_EQ(MemoryBudget::held(), start);
}

TEST_F(Budget, WhatTheScopeGivesBackLeavesItsCount) {
    const MemoryBudget::Scope scope;
    const std::int64_t start = MemoryBudget::held();
    take(48 * mib).reset();
    EXPECT_EQ(MemoryBudget::held(), start);
    EXPECT_NO_THROW(take(60 * mib));

    // Small blocks lie side by side in the heap, each in a place of its own.
    std::vector<std::unique_ptr<char[]>> small;
    for (std::size_t block = 0; block < 100'000; ++block)
        small.push_back(take(block % 64 + 1));
    EXPECT_GT(MemoryBudget::held(), start + 100'000 * 24);
    small.clear();
    small.shrink_to_fit();
    EXPECT_EQ(MemoryBudget::held(), start);
}

TEST_F(Budget, ABlockGivenBackOnAnotherThreadLeavesNoOtherThreadsCount) {
    const MemoryBudget::Scope scope;
    auto block = take(48 * mib);
    const std::int64_t held = MemoryBudget::held();
    std::int64_t otherBefore = 0;
    std::int64_t otherAfter = 0;
    std::thread([&] {
        const MemoryBudget::Scope other;
        otherBefore = MemoryBudget::held();
        block.reset();
        otherAfter = MemoryBudget::held();
    }).join();
    EXPECT_EQ(otherAfter, otherBefore);
    // It stays in the count of the scope that took it until that scope ends.
    EXPECT_GE(MemoryBudget::held(), held);
}

TEST_F(Budget, ABlockMadeAgainWhereOneOfTheScopesLayIsNotTakenForIt) {
    const MemoryBudget::Scope scope;
    const std::int64_t start = MemoryBudget::held();
    void* const own = ::operator new(100);
    ::operator delete(own);
    // The heap gives the place of a block just freed to the next one of its size; the markup library gives back
    // blocks that it took before its allocation functions were set.
    void* const other = std::malloc(100);
    if (other != own) {
        std::free(other);
        GTEST_SKIP() << "The heap put the second block elsewhere";
    }
    xmlFree(other);
    EXPECT_EQ(MemoryBudget::held(), start);
}

TEST_F(Budget, TheMarkupLibrarysBlocksLeaveTheCountAsTheyGrowAndAreGivenBack) {
    {
        const MemoryBudget::Scope scope;
        const std::int64_t start = MemoryBudget::held();
        void* block = xmlMalloc(1000);
        for (std::size_t size = 2000; size <= 8 * mib; size *= 2)
            block = xmlRealloc(block, size);
        ASSERT_NE(block, nullptr);
        EXPECT_LT(MemoryBudget::held(), start + std::int64_t{9 * mib});
        xmlFree(block);
        EXPECT_EQ(MemoryBudget::held(), start);
    }
#if LQ_SANITIZERS_HOLD_THE_HEAP
    GTEST_SKIP() << "The sanitizer's runtime ends the process where a block cannot grow";
#endif
    // Within the budget but past what the system has, a block cannot grow, and stays counted as it was.
    MemoryBudget::setLimit(std::int64_t{1} << 62);
    const MemoryBudget::Scope scope;
    const std::int64_t start = MemoryBudget::held();
    void* const block = xmlMalloc(4 * mib);
    const std::int64_t held = MemoryBudget::held();
    EXPECT_EQ(xmlRealloc(block, std::size_t{1} << 61), nullptr);
    EXPECT_EQ(MemoryBudget::held(), held);
    xmlFree(block);
    EXPECT_EQ(MemoryBudget::held(), start);
}

TEST_F(Budget, AMarkupLibrarysBlockThatGrowsIsChargedOnlyWhatItAdds) {
#if LQ_SANITIZERS_HOLD_THE_HEAP
    GTEST_SKIP() << "The sanitizer's runtime moves a growing block, and counts both for a moment";
#endif
    const MemoryBudget::Scope scope;
    const auto other = take(40 * mib);
    void* const block = xmlMalloc(4 * mib);
    ASSERT_NE(block, nullptr);
    // 44 of 64 MiB are held: 18 more fit, where the block's whole new size would not.
    void* const grown = xmlRealloc(block, 22 * mib);
    ASSERT_NE(grown, nullptr);
    EXPECT_NO_THROW(MemoryBudget::check());
    xmlFree(grown);
}

TEST_F(Budget, ASizeThatNoHeapCouldGiveFailsThroughEveryAllocationFunction) {
#if LQ_SANITIZERS_HOLD_THE_HEAP
    GTEST_SKIP() << "The sanitizer's runtime stands for the engine's allocation functions";
#endif
    constexpr std::align_val_t wide{64};
    void* const small = xmlMalloc(16);
    using Allocation = std::function<void*(std::size_t)>;
    const std::pair<const char*, Allocation> giveNothing[] = {
        {"new, nothrow", [](std::size_t size) { return ::operator new(size, std::nothrow); }},
        {"new[], nothrow", [](std::size_t size) { return ::operator new[](size, std::nothrow); }},
        {"aligned new, nothrow", [&](std::size_t size) { return ::operator new(size, wide, std::nothrow); }},
        {"aligned new[], nothrow", [&](std::size_t size) { return ::operator new[](size, wide, std::nothrow); }},
        {"xmlMalloc", [](std::size_t size) { return xmlMalloc(size); }},
        {"xmlMallocAtomic", [](std::size_t size) { return xmlMallocAtomic(size); }},
        {"xmlRealloc", [&](std::size_t size) { return xmlRealloc(small, size); }},
    };
    const std::pair<const char*, std::function<void(std::size_t)>> throwBadAlloc[] = {
        {"new", [](std::size_t size) { ::operator delete(::operator new(size)); }},
        {"new[]", [](std::size_t size) { ::operator delete[](::operator new[](size)); }},
        {"aligned new", [&](std::size_t size) { ::operator delete(::operator new(size, wide), wide); }},
        {"aligned new[]", [&](std::size_t size) { ::operator delete[](::operator new[](size, wide), wide); }},
    };
    // Outside a scope the heap itself refuses, and the forms that do not throw give null where the handler throws.
    const std::new_handler before = std::set_new_handler([] { throw std::bad_alloc(); });
    for (const bool inScope : {true, false}) {
        for (const std::size_t size : {SIZE_MAX, SIZE_MAX - 7, SIZE_MAX - 8, std::size_t{PTRDIFF_MAX} + 1}) {
            for (const auto& [name, allocate] : giveNothing) {
                std::optional<MemoryBudget::Scope> scope;
                if (inScope)
                    scope.emplace();
                EXPECT_EQ(allocate(size), nullptr) << name << " " << size << " " << inScope;
                EXPECT_EQ(MemoryBudget::held(), 0) << name << " " << size;
            }
            for (const auto& [name, allocate] : throwBadAlloc) {
                std::optional<MemoryBudget::Scope> scope;
                if (inScope)
                    scope.emplace();
                EXPECT_THROW(allocate(size), std::bad_alloc) << name << " " << size << " " << inScope;
                EXPECT_EQ(MemoryBudget::held(), 0) << name << " " << size;
            }
        }
    }
    std::set_new_handler(before);
    xmlFree(small);
}

} // namespace
