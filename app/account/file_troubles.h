/// Tells the reader of a saved file that could not be read as it stood: damaged and set aside, recovered from its
/// earlier copy, or left where it is because the system would not read it. What is found together, as at the start,
/// is told in one alert once the main loop runs. Main thread.
#pragma once

#include <filesystem>
#include <string>

namespace lq::fileTroubles {

/// A text of its own, already localised.
void tell(const std::string& text);

/// A file of the reader's settings that was damaged, and kept at `aside`, so that the store started from defaults.
/// `contentsKey` names what it held.
void tellSetAside(const std::string& contentsKey, const std::filesystem::path& aside);

} // namespace lq::fileTroubles
