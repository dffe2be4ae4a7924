/// Where the letters of a UTF-8 text, as a reader sees them, end: a base letter with its marks, a syllable of an
/// Indic script, an emoji sequence. Any thread may call this.
#pragma once

#include <cstddef>
#include <string_view>

namespace ust {

/// The first place at or after `at` where a grapheme cluster ends, so that the text may be cut there without parting
/// a letter from its marks; the text's size when none ends before it.
std::size_t graphemeClusterEndFrom(std::string_view text, std::size_t at);

} // namespace ust
