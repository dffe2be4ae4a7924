#include "support/folders.h"

#include <glib.h>
#include <gmock/gmock.h>

namespace {

// A script or a plugin opens the engine after its process has started, when the threads' own blocks have little room
// left for a library's thread storage: the engine must open there too, and read.
TEST(SharedLibrary, OpensInAProcessThatIsAlreadyRunning) {
    const test::TempFolder folder;
    const std::filesystem::path book =
        folder.write("book.txt", "A sentence read by a host that opened the engine late.\n");
    std::vector<std::string> arguments{LQ_LATE_OPEN, LQ_ENGINE_LIBRARY, book.string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    ASSERT_TRUE(
        g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, &error))
        << error->message;
    const std::string said = out, why = err;
    g_free(out);
    g_free(err);
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << why;
    EXPECT_THAT(said, testing::HasSubstr("opened the engine late"));
}

} // namespace
