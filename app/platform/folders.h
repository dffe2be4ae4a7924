/// The application's own folders, and the ways in which it reads, names and replaces files. Any thread may call these.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lq {

/// Stores, bookmarks and notes. Like the next one it is created when missing, for its owner alone.
std::filesystem::path documentsFolder();
/// What can be made again.
std::filesystem::path cacheFolder();
/// The data files that are installed with the program.
std::filesystem::path resourcesFolder();

/// A name from a book or a server as one file name. An ordinary name stays as it is, and different names stay apart.
std::string safeFileName(std::string_view name);

/// A path as the desktop shows it: its name is kept in bytes that need not be UTF-8, and bytes that are not become
/// U+FFFD. Every path or file name that is shown or spoken goes through one of these.
std::string displayName(const std::filesystem::path& path);
/// The last part of the path, as `displayName` shows it.
std::string displayBasename(const std::filesystem::path& path);
/// The last part without its extension, as a title for a file that has none of its own.
std::string displayStem(const std::filesystem::path& path);

std::optional<std::string> readFile(const std::filesystem::path& file);
/// Writes beside the file and renames, so a failure leaves the old content (`lq::saved::replace`). Only the owner may
/// read it.
bool replaceFile(const std::filesystem::path& file, std::string_view bytes);

} // namespace lq
