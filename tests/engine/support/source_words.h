/// The words of a text without the signs around them, as the tests compare what the engine reads of a file with the
/// text that the file was made from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test {

/// Each word parted by white space, with the characters of `signs` taken off both its ends; a word of signs alone is
/// none.
std::vector<std::string> wordsWithoutSigns(const std::string& text, std::string_view signs);

} // namespace test
