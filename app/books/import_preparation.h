/// The slow first steps of an import. Any thread may call these; none changes the reader's file.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string>

namespace lq {

/// As 32 hexadecimal digits; empty for a folder, or a file that cannot be read.
std::string md5(const std::filesystem::path& file, std::stop_token stop = {});

struct PreparedImport {
    /// Where the bookshelf engine is to look for the book.
    std::filesystem::path path;
    /// The localisation key of what went wrong, if anything did.
    std::string failureKey;
};

/// Unpacks a zip archive that holds a DAISY book or a package file into `scratch`. Anything else is used where it lies.
PreparedImport prepareImport(const std::filesystem::path& file, const std::filesystem::path& scratch,
                             std::stop_token stop = {});

} // namespace lq
