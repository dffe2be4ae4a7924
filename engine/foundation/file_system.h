#pragma once

#include <string>
#include <vector>

namespace ust {

bool fileExists(const std::string& path);

/// The names of a folder's regular files, or of its subfolders, sorted; none when it cannot be read.
std::vector<std::string> listFiles(const std::string& folder);
std::vector<std::string> listDirectory(const std::string& folder);

/// TMPDIR, or the system's temporary folder.
std::string getTempDir();

/// Whether `path` is inside `folder` once dots and symbolic links are followed. Every name that a book gives for a file
/// on disk passes through this.
bool isInsideFolder(const std::string& path, const std::string& folder);

} // namespace ust
