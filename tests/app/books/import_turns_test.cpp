#include "books/import_turns.h"

#include <gmock/gmock.h>

#include <string>

namespace lq {
namespace {

using testing::ElementsAre;

TEST(ImportTurns, WhatWaitsIsToldOnceItsOwnFilesAreTriedNotThoseThatCameAfter) {
    ImportTurns turns;
    std::vector<std::string> told;
    const auto waiter = [&](const char* name) { return [&told, name] { told.push_back(name); }; };

    turns.afterHandedSoFar(waiter("before any"));
    turns.handed(2);
    turns.afterHandedSoFar(waiter("first two"));
    turns.handed(1);
    turns.afterHandedSoFar(waiter("third"));
    turns.afterHandedSoFar(waiter("third too"));
    EXPECT_THAT(told, ElementsAre("before any"));
    turns.tried();
    EXPECT_THAT(told, ElementsAre("before any"));
    turns.tried();
    EXPECT_THAT(told, ElementsAre("before any", "first two"));
    turns.tried();
    EXPECT_THAT(told, ElementsAre("before any", "first two", "third", "third too"));
    turns.afterHandedSoFar(waiter("after all"));
    EXPECT_EQ(told.back(), "after all");
}

TEST(ImportTurns, WhatWaitsWhenTheImportsAreGivenUpIsNeverTold) {
    ImportTurns turns;
    bool told = false;
    turns.handed(1);
    turns.afterHandedSoFar([&] { told = true; });
    turns.dropWaiting();
    turns.tried();
    EXPECT_FALSE(told);
}

} // namespace
} // namespace lq
