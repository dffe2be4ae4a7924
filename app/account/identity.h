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
/// Returns at once: the file is written on a thread of the client's own, and a write that fails is told and tried
/// again (`unsaved`).
void saveDataSyncStore();
/// Waits for the writes of the data-sync store that have begun, as the program ends.
void finishSaving();

} // namespace lq::QIDHelper
