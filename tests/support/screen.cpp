#include "support/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace test {

std::string nameOf(const ScreenWithText& screen) {
    const auto [width, height, scale, textScale] = screen;
    return std::to_string(width) + 'x' + std::to_string(height) + "at" + std::to_string(scale) + "Text" +
           std::to_string(textScale);
}

bool onScreen(int width, int height, int scale) {
    const std::string wanted = std::to_string(width) + 'x' + std::to_string(height);
    const std::string wantedScale = std::to_string(scale);
    const char* const screen = std::getenv("LQ_TEST_SCREEN");
    const char* const drawnAt = std::getenv("GDK_SCALE");
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test.test_suite_name()) + '.' + test.name();
    // Only a process that runs this test alone: what the tests before it left set, such as the main window's size or
    // the desktop's, would be part of it.
    const bool alone = GTEST_FLAG_GET(filter) == name;
    if (screen && screen == wanted && (drawnAt ? drawnAt : "1") == wantedScale && alone)
        return true;
    const char* const desktop = std::getenv("LQ_TEST_DESKTOP_SCRIPT");
    if (!desktop) {
        ADD_FAILURE() << "Not on a test desktop, which could make a screen of " << wanted;
        return false;
    }
    const std::string program = std::filesystem::read_symlink("/proc/self/exe");
    const std::string filter = "--gtest_filter=" + name;
    const pid_t child = fork();
    if (child == 0) {
        setenv("LQ_TEST_SCREEN", wanted.c_str(), 1);
        setenv("GDK_SCALE", wantedScale.c_str(), 1);
        execl(desktop, desktop, program.c_str(), filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    EXPECT_TRUE(child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << test.name() << " on a screen of " << wanted << " at the scale " << scale << " ended with status " << status;
    return false;
}

} // namespace test
