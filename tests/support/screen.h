/// Desktop tests on a screen of a size of their own.
#pragma once

namespace test {

/// Whether this desktop's screen is `width`×`height`. Where it is not, the current test runs again, alone, on a
/// private desktop whose screen is, and its failures fail the test here; the caller then returns.
bool onScreen(int width, int height);

} // namespace test
