#include "app/library/catalogue.h"
#include "support/screen.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace {

using namespace test;
using Screen = ScreenWithText;

class SignInOnScreen : public CatalogueTest, public testing::WithParamInterface<Screen> {};

// In text ten times its size a sign-in form's fields asked for the width of 36 letters, and the form for the height of
// all its rows: the main window grew to 3152 px on a screen of 1024, with the library's About button off the screen,
// and the Sign In button stood below the screen's foot. The form keeps to the screen's width and scrolls, and each
// field and button that Tab reaches is in sight; at double scale too.
TEST_P(SignInOnScreen, EveryFieldAndButtonIsReachedWithinTheScreen) {
    const auto [width, height, scale, textScale] = GetParam();
    if (!onScreen(width, height, scale))
        return;
    addCatalogue();
    addLibrary({"School Library", "external/dyn_load2learn", server.url(), categoryJson("Books", "", {}, {})});
    setenv("GDK_DPI_SCALE", std::to_string(textScale).c_str(), 1);
    start();
    unsetenv("GDK_DPI_SCALE");
    const RunningApp::Area screen{0, 0, width / scale, height / scale};
    using testing::IsSupersetOf;

    chooseFromSideMenu("Town Library");
    seeFocusOn("Token");
    EXPECT_THAT(tabRoundWithin(screen, "About this library", 6), IsSupersetOf({"Token", "Sign In", "Menu"}));
    press("Tab");
    seeFocusOn("Token");

    chooseFromSideMenu("School Library");
    seeFocusOn("User name");
    EXPECT_THAT(tabRoundWithin(screen, "About this library", 6),
                IsSupersetOf({"User name", "Password", "Sign In", "Menu"}));
    // Back up to the first field, which the form has scrolled away from.
    press("Tab");
    seeFocusOn("User name");
    tabRoundWithin(screen, "User name", 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, SignInOnScreen,
                         testing::Values(Screen{1024, 768, 1, 10}, Screen{800, 600, 1, 10}, Screen{1024, 768, 2, 1}),
                         [](const auto& screen) { return nameOf(screen.param); });

} // namespace
