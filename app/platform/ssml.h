/// The markup in which an utterance goes to the synthesiser.
#pragma once

#include "platform/utterance.h"

#include <optional>

namespace lq {

/// Each mark is named by its index. With `fromMark` the text begins at that mark, which is then left out.
std::string toSsml(const Utterance& utterance, std::optional<std::size_t> fromMark = {});

} // namespace lq
