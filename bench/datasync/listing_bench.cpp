#include "datasync/support/device.h"
#include "support/folders.h"
#include "support/goal.h"

namespace {

constexpr int repeats = 100;

template <class Add, class Read>
double secondsToList(int count, Add add, Read read) {
    const test::TempFolder folder;
    test::Device device(folder / "home", folder / "service.json", test::Device::Account::None);
    device.open("book");
    datasync_lq_settings_beginChanges();
    for (int index = 0; index < count; ++index)
        add(index);
    datasync_lq_settings_endChanges();
    return bench::seconds(
        [&] {
            for (int index = 0; index < count * repeats; ++index)
                benchmark::DoNotOptimize(read(index % count));
        },
        9);
}

} // namespace

LQ_GOAL(Bookmarks) {
    const auto add = [](int) { test::Device::addBookmark(); };
    const auto read = [](int index) {
        return index < datasync_lq_bookmarks_count() ? datasync_lq_bookmarks_getIdAt(index) : 0;
    };
    goal.atMost("time to list 1,000 against 100",
                bench::ratioByTurns([&] { return secondsToList(1000, add, read); },
                                    [&] { return secondsToList(100, add, read); }),
                12);
}

LQ_GOAL(Lexicon) {
    const auto add = [](int index) {
        datasync_lq_lexicons_addWord("Names", std::to_string(10000 + index).c_str(), "x");
    };
    const auto read = [](int index) { return datasync_lq_lexicons_getWordAt("Names", index); };
    goal.atMost("time to list 5,000 entries against 500",
                bench::ratioByTurns([&] { return secondsToList(5000, add, read); },
                                    [&] { return secondsToList(500, add, read); }),
                12);
}
