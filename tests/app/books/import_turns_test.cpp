#include "books/import_turns.h"

#include <gmock/gmock.h>

#include <string>

namespace lq {
namespace {

using testing::ElementsAre;

TEST(ImportTurns, WhatWaitsIsToldOnceItsOwnFilesAreTriedNotThoseThatCameAfter) {
    ImportTurns turns;
    std::vector<std::string> told;
    // Hands over so many files, and waits for them.
    const auto handOver = [&](std::size_t files, const char* name) {
        const std::size_t mark = turns.handedSoFar();
        turns.handed(files);
        turns.afterHandedSince(mark, [&told, name] { told.push_back(name); });
    };

    handOver(0, "a window while none is added");
    handOver(2, "two");
    handOver(0, "a window while two are added");
    handOver(1, "one");
    handOver(1, "one more");
    EXPECT_THAT(told, ElementsAre("a window while none is added", "a window while two are added"));
    turns.tried();
    EXPECT_EQ(told.size(), 2u);
    turns.tried();
    EXPECT_THAT(told, ElementsAre("a window while none is added", "a window while two are added", "two"));
    turns.tried();
    EXPECT_EQ(told.back(), "one");
    turns.tried();
    EXPECT_EQ(told.back(), "one more");
    // Asked after all was tried, as a hand-over whose files an import took before it asked.
    turns.afterHandedSince(0, [&] { told.push_back("after all"); });
    EXPECT_EQ(told.back(), "after all");
}

TEST(ImportTurns, WhatWaitsWhenTheImportsAreGivenUpIsNeverTold) {
    ImportTurns turns;
    bool told = false;
    turns.handed(1);
    turns.afterHandedSince(0, [&] { told = true; });
    turns.dropWaiting();
    turns.tried();
    EXPECT_FALSE(told);
}

} // namespace
} // namespace lq
