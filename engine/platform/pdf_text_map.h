/// Which codes of a font of one byte a code a PDF file's text map (its ToUnicode CMap) gives text to. Any thread.
#pragma once

#include <bitset>
#include <string_view>

namespace ust::platform {

/// Set for each code from 0 to 255 that a character or a range of the map gives text. A map that names another to
/// build on, or that cannot be read, is taken to give every code text, as nothing can be told of its gaps.
std::bitset<256> codesWithText(std::string_view map);

} // namespace ust::platform
