/// The client's only way to the disk.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace datasync {

std::optional<std::string> readFile(const std::filesystem::path& file);

enum class Durability {
    /// The reader's own work: on the disk before the old file goes.
    Precious,
    /// Can be written again from the stores.
    Derived,
};

/// Writes beside the file and renames, so that a crash leaves the old file or the new one. Only the owner can read it.
bool replaceFile(const std::filesystem::path& file, std::string_view bytes, Durability = Durability::Precious);

/// Renames a file that cannot be used, so that the next save does not destroy what may still be rescued from it.
void setAside(const std::filesystem::path& file);

/// The path of a file inside `folder`, whatever `id` holds. Ordinary ids keep their form.
std::filesystem::path fileForId(const std::filesystem::path& folder, std::string_view prefix, std::string_view id,
                                std::string_view extension);

} // namespace datasync
