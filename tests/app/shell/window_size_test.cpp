#include "shell/window_size.h"

#include <gtest/gtest.h>

namespace lq {
namespace {

TEST(WindowSize, KeepsWhatIsWantedWhereTheWorkAreaHasRoomForItAndItsFrame) {
    const struct {
        WindowSize workArea;
        WindowSize frame;
        WindowSize fitted;
    } cases[] = {
        {{1280, 900}, {2, 25}, {1000, 760}},
        {{1002, 785}, {2, 25}, {1000, 760}},
        // A desktop at twice the scale, in the window's own pixels.
        {{640, 450}, {8, 40}, {632, 410}},
        {{1280, 900}, {2, 180}, {1000, 720}},
        // Nothing is made smaller than a pixel.
        {{0, 0}, {2, 25}, {1, 1}},
    };
    for (const auto& [workArea, frame, fitted] : cases)
        EXPECT_EQ(sizeWithin({1000, 760}, workArea, frame), fitted) << workArea.width << 'x' << workArea.height;
}

} // namespace
} // namespace lq
