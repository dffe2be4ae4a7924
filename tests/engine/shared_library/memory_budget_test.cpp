#include "support/folders.h"

#include <gmock/gmock.h>
#include <ust/load.h>
#include <ust/reader.h>

namespace {

/// HTML that takes about 28 times its size once it is read, in paragraphs of some forty sentences: one paragraph of
/// megabytes would only be cut into words where it is read, and so would the lines of a plain text.
std::string prose(std::size_t bytes) {
    std::string text = "<html><body><p>";
    for (int sentence = 1; text.size() < bytes; ++sentence)
        text += sentence % 40 == 0 ? "Some words of prose, and more of them.</p>\n<p>"
                                   : "Some words of prose, and more of them. ";
    return text + "</p></body></html>";
}

// The program runs with a budget of 64 MiB, and links the engine's shared library as the application does, in every
// build: its allocation functions may not be the ones that the process uses.
TEST(SharedLibrary, HoldsABooksMemoryBudget) {
    const test::TempFolder folder;
    const std::filesystem::path tooLarge = folder.write("large.html", prose(4 << 20));
    const std::filesystem::path fits = folder.write("fits.html", prose(1 << 20));
    EXPECT_FALSE(ust_reader_load(tooLarge.c_str(), nullptr));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_TooLargeForMemory);
    ASSERT_TRUE(ust_reader_load(fits.c_str(), nullptr));
    EXPECT_FALSE(ust_reader_load(tooLarge.c_str(), nullptr));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_TooLargeForMemory);
    ust_reader_free_document();
}

} // namespace
