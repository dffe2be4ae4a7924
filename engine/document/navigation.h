/// Steps through the open book by one of ust_reader_navigation_Modes. Runs on the host's thread.
#pragma once

#include "document/conductor.h"
#include "document/text_steps.h"

namespace ust::Navigation {

/// None with no book open.
std::vector<int> getSupportedModes(const Conductor& reader);

/// The neighbour of `mode` among the supported modes, going round at the ends.
int cycleMode(const Conductor& reader, int mode, Direction direction);

/// Takes what is playing along. `remember` is true for the host's own steps and false for the page's.
bool navigate(Conductor& reader, int mode, Direction direction, bool remember);

} // namespace ust::Navigation
