/// What each fuzz target defines. libFuzzer calls both on its one thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

/// Sound inputs to start from.
std::vector<std::string> seeds();

void tryInput(std::string_view input);

} // namespace fuzz
