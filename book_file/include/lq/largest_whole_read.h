/// How much of a file anything reads whole into memory, the application and the engines alike.
#pragma once

#include <cstdint>

namespace lq {

/// The most that anything reads whole into memory: a file past it is refused before any of it is read, as it would
/// take more memory than a book may have.
inline constexpr std::uintmax_t largestWholeRead = std::uintmax_t{512} << 20;

} // namespace lq
