/// Who the reader is, and where that reader's synchronised data lies. It belongs to the main thread.
#pragma once

#include <filesystem>
#include <string>

namespace lq::QIDHelper {

inline constexpr char mainService[] = "89fc744a-4484-32a4-428f-188883cf7c6e";
inline constexpr char dataSyncService[] = "datasync";

/// As lumenquill.conf names it; empty for a local reader.
std::string getUserID();
/// Empty for a local reader, and when no token is stored.
std::string retrieveTokenForService(const std::string& serviceId);

std::filesystem::path getDataSyncFile();
/// Created when missing.
std::filesystem::path getDataSyncBookmarksDir();

/// Loads the reader's store, bookmark folder and settings into the data-sync client, and starts to synchronise them.
void loadDataSyncStores();
void saveDataSyncStore();

} // namespace lq::QIDHelper
