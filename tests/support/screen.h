/// Desktop tests on a screen of a size of their own.
#pragma once

namespace test {

/// Whether this desktop's screen is `width`×`height`, and the program's widgets are drawn at `scale` (GDK_SCALE). Where
/// they are not, the current test runs again, alone, on a private desktop where they are, and its failures fail the
/// test here; the caller then returns. A test whose widgets are in its own process can ask for a scale only so, as
/// GTK reads it once, as it starts.
bool onScreen(int width, int height, int scale = 1);

} // namespace test
