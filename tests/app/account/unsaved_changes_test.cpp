#include "account/unsaved_changes.h"

#include <gmock/gmock.h>

namespace lq {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A write whose verdict comes later is as good as lost until it is in, and each step is told to whoever keeps a list
/// of it, such as a quit that asks.
TEST(UnsavedChanges, AWriteThatAwaitsItsVerdictWouldBeLostUntilItHolds) {
    int changes = 0;
    sigc::connection counting = unsaved::onChange([&] { ++changes; });
    const auto step = [&](const std::function<void()>& change) {
        const int before = changes;
        change();
        return changes > before;
    };
    const unsaved::Notice notice{"storage-reading_not_saved", "storage-saved_again"};

    // Two writes begun; the first fails, the second holds.
    EXPECT_TRUE(step([] { unsaved::expectVerdict("store", "storage-reading_not_saved"); }));
    EXPECT_TRUE(step([] { unsaved::expectVerdict("store", "storage-reading_not_saved"); }));
    EXPECT_TRUE(unsaved::awaitsVerdicts());
    EXPECT_THAT(unsaved::wouldBeLost(), ElementsAre("storage-reading_not_saved"));
    EXPECT_TRUE(step([&] { unsaved::report("store", notice, [] { return false; }); }));
    EXPECT_TRUE(step([] { unsaved::verdictArrived("store"); }));
    EXPECT_TRUE(unsaved::awaitsVerdicts());
    EXPECT_TRUE(step([] { unsaved::resolve("store"); }));
    EXPECT_THAT(unsaved::wouldBeLost(), ElementsAre("storage-reading_not_saved"));
    EXPECT_TRUE(step([] { unsaved::verdictArrived("store"); }));
    EXPECT_FALSE(unsaved::awaitsVerdicts());
    EXPECT_THAT(unsaved::wouldBeLost(), IsEmpty());

    // Beside a failure that still waits, the list shrinks to it.
    unsaved::report("bookmarks", {"storage-bookmark_not_saved", "storage-saved_again"}, [] { return false; });
    unsaved::expectVerdict("store", "storage-reading_not_saved");
    EXPECT_THAT(unsaved::wouldBeLost(), ElementsAre("storage-bookmark_not_saved", "storage-reading_not_saved"));
    unsaved::verdictArrived("store");
    EXPECT_THAT(unsaved::wouldBeLost(), ElementsAre("storage-bookmark_not_saved"));
    EXPECT_TRUE(step([] { unsaved::withdraw("bookmarks"); }));
    EXPECT_THAT(unsaved::wouldBeLost(), IsEmpty());
    counting.disconnect();
}

} // namespace
} // namespace lq
