/// Desktop tests on a screen of a size of their own.
#pragma once

#include <string>
#include <tuple>

namespace test {

/// A screen's size, the scale that the desktop draws at, and how many times its usual size the text is.
using ScreenWithText = std::tuple<int, int, int, int>;

/// A test's name for it, such as "800x600at1Text10".
std::string nameOf(const ScreenWithText& screen);

/// Whether this desktop's screen is `width`×`height`, the program's widgets are drawn at `scale` (GDK_SCALE), and the
/// process runs the current test alone. Where not, the test runs again, alone, on a private desktop where they are, and
/// its failures fail the test here; the caller then returns. A test whose widgets are in its own process can ask for a
/// scale only so, as GTK reads it once, as it starts.
bool onScreen(int width, int height, int scale = 1);

} // namespace test
