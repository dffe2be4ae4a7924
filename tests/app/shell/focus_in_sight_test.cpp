#include "shell/focus_in_sight.h"

#include <gtest/gtest.h>

#include <tuple>

namespace lq {
namespace {

TEST(FocusInSight, ScrollsAsLittleAsShowsTheControlWithItsCaptionOrElseTheControlNextToIt) {
    // A view of 300 pixels; a caption from 100 to 200 above a control from 212 to 312.
    const SightLine captioned{212, 100, 100, 200};
    const struct {
        double from;
        SightLine line;
        double shown;
        double sight;
    } cases[] = {
        // Both in sight already, or after scrolling down to the control's foot, or up to the caption's top.
        {50, captioned, 300, 50},
        {0, captioned, 300, 12},
        {150, captioned, 300, 100},
        // Not both: the control whole, with the end of its caption above it.
        {0, captioned, 150, 162},
        {300, captioned, 150, 162},
        // A control taller than the view from its start.
        {0, captioned, 80, 212},
        // A caption below its control gives way to the control's start.
        {0, {100, 100, 100, 320}, 150, 100},
        // Without a caption, the control alone.
        {0, {400, 50, 400, 450}, 300, 150},
    };
    for (const auto& [from, line, shown, sight] : cases)
        EXPECT_EQ(sightFrom(from, shown, line), sight) << from << " in " << shown;
}

TEST(FocusInSight, KeepsTheControlAndItsCaptionClearOfTheEdgesWhereTheViewHasRoom) {
    // A caption from 100 to 200 above a control from 212 to 312, two pixels clear.
    const SightLine captioned{212, 100, 100, 200};
    const SightLine cleared{210, 104, 98, 202};
    const struct {
        double shown;
        SightLine clear;
    } cases[] = {
        // Room for both and the pixels clear, or for neither: the control is kept clear still.
        {300, cleared},
        {216, cleared},
        {150, cleared},
        // Both fit, but not with the pixels clear: the caption drawn to fit is not pushed out.
        {212, captioned},
        // The control alone fits only without them.
        {102, captioned},
    };
    for (const auto& [shown, clear] : cases) {
        const SightLine line = clearOfEdges(captioned, shown, 2);
        EXPECT_EQ(std::tuple(line.focusTop, line.focusHeight, line.captionTop, line.captionBottom),
                  std::tuple(clear.focusTop, clear.focusHeight, clear.captionTop, clear.captionBottom))
            << "in " << shown;
    }
}

} // namespace
} // namespace lq
