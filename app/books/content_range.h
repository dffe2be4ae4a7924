/// The "Content-Range" header of an answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lq {

/// Each number is missing when the header does not give it.
struct ContentRange {
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;
    std::optional<std::int64_t> total;

    bool operator==(const ContentRange&) const = default;
};

ContentRange parseContentRange(std::string_view text);

} // namespace lq
