// Replays every input that a fuzz target keeps in tests/fuzz/corpus/<target>/, and the target's own seeds, through the
// same entry as the target, in an ordinary build: what fuzzing once found stays mended.

#include "fuzz/harness.h"
#include "support/folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

TEST(FuzzCorpus, EveryKeptInputAndSeedRunsThrough) {
    const std::filesystem::path folder = test::sourceFolder() / "tests/fuzz/corpus" / LQ_FUZZ_TARGET;
    // Every target keeps what its fuzzing found: a folder gone, or misnamed, would replay nothing and pass.
    ASSERT_TRUE(is_directory(folder)) << folder;
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            kept.push_back(entry.path());
    ASSERT_FALSE(kept.empty()) << folder;
    std::ranges::sort(kept);
    for (const std::filesystem::path& file : kept) {
        // A crash ends the program before a test's own message, so the input is named first.
        std::cerr << "Replaying " << file.filename().string() << std::endl;
        fuzz::tryInput(test::readFile(file));
    }
    for (const std::string& seed : fuzz::seeds())
        fuzz::tryInput(seed);
}

} // namespace
