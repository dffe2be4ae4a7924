/// Where the cursor of a list of books goes when the list is fetched again under it. Plain rules, for any thread.
#pragma once

#include "library/records.h"

#include <optional>

namespace lq {

/// The row of `after` for the cursor that was on row `cursor` of `before`: its book where that copy is still listed, or
/// else another copy of it, otherwise the nearest book around it that is still listed (the one after it first, as when
/// a row is removed), otherwise the same place. None where `after` is empty.
std::optional<std::size_t> cursorAfterChange(const Books& before, const Books& after,
                                             std::optional<std::size_t> cursor);

} // namespace lq
