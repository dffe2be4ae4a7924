/// Measures the mark of the keyboard's focus from the screen's pixels, as WCAG measures a focus indicator. For
/// `*_desktop_test.cpp`.
#pragma once

#include "app/support/contrast.h"
#include "app/support/running_app.h"

#include <vector>

namespace test {

/// The screen's pixels in the area, each as red, green and blue; none where the screen cannot be read.
std::vector<Rgb> pixelsOf(const RunningApp::Area& area);

/// How many pixels of the area stand out at 2:1 from its background, its commonest colour: how much is drawn there,
/// as of a text. Where more words of a text are in sight, more is drawn.
int inkOf(const RunningApp::Area& area);

/// The area around a control where its mark may lie.
RunningApp::Area around(const RunningApp::Area& control);

/// Whether the pixels around a control change by 3:1 or more as the focus comes to it: at least a ring 2 pixels wide
/// around it, an ellipse for a round one.
bool marksItsFocus(const std::vector<Rgb>& without, const std::vector<Rgb>& with, const RunningApp::Area& control);

} // namespace test
