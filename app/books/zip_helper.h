/// Looks into zip archives and unpacks them, through the reading engine. Any thread may call these.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace lq::LQZipHelper {

/// In the archive's order; none for a file that is no archive.
std::vector<std::string> entryNames(const std::filesystem::path& archive);

/// False when the file is no archive, when an entry would land outside the destination or could not be written, or when
/// asked to stop. What was written until then stays.
bool unzip(const std::filesystem::path& archive, const std::filesystem::path& destination, std::stop_token stop = {});

} // namespace lq::LQZipHelper
