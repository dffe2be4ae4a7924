/// Who the reader is, and where that reader's synchronised data lies. It belongs to the main thread.
#pragma once

#include <filesystem>
#include <string>

namespace lq::QIDHelper {

/// Empty for a local reader.
std::string getUserID();

std::filesystem::path getDataSyncFile();
/// Created when missing.
std::filesystem::path getDataSyncBookmarksDir();

/// Loads the reader's store, bookmark folder and settings into the data-sync client.
void loadDataSyncStores();
void saveDataSyncStore();

} // namespace lq::QIDHelper
