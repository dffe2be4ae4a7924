/// Paths as books write them: bytes separated by "/". Nothing here touches the file system.
#pragma once

#include <string>
#include <string_view>

namespace ust {

/// Removes "." and ".." segments. A leading "." stays, and so does a ".." with nothing to cancel.
std::string translatePath(std::string_view path);

/// `relative` as seen from the folder of `base`, as an address resolves within the book's container: ".." stops at
/// its root, and a reference that begins with "/" starts there. `base` is a path from that root.
std::string resolveRelativePath(std::string_view base, std::string_view relative);

/// Up to and including the last "/"; empty when there is none.
std::string getParentDirectory(std::string_view path);

/// What follows the last "/", or the whole path.
std::string getFileName(std::string_view path);

/// The file name up to its last dot; empty when it has no dot or starts with its only one.
std::string getFileBaseName(std::string_view path);

/// From the last dot on; empty when there is none.
std::string getFileExtension(std::string_view path);

/// Ignores case. The extension includes its dot.
bool hasFileExtension(std::string_view path, std::string_view extension);

/// Empty for an extension that is not known. Case counts.
std::string getMediaTypeFromExtension(std::string_view path);

std::string ensureTrailingSlash(std::string path);

/// A link taken apart at its first "#".
struct Link {
    std::string file;
    std::string fragment;
};
Link splitLink(std::string_view link);

} // namespace ust
