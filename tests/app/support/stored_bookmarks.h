/// The bookmarks that the program has stored for its books, read from its files as another reader of them would. For
/// `*_desktop_test.cpp`.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test {

/// The ids of the bookmarks that the bookmark files under `data` keep and do not mark deleted.
std::vector<std::string> storedBookmarks(const std::filesystem::path& data);

/// The program's data folder in the test's home.
std::filesystem::path programData();

} // namespace test
