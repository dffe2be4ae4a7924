#include "books/content_range.h"

#include <charconv>

namespace lq {
namespace {

std::optional<std::int64_t> numberAtEndOf(std::string_view text) {
    text.remove_prefix(text.find_last_not_of("0123456789") + 1);
    std::int64_t number = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc{})
        return {};
    return number;
}

std::optional<std::int64_t> numberBefore(char mark, std::string_view text) {
    const std::size_t place = text.rfind(mark);
    return place == std::string_view::npos ? std::nullopt : numberAtEndOf(text.substr(0, place));
}

} // namespace

ContentRange parseContentRange(std::string_view text) {
    return {numberBefore('-', text), numberBefore('/', text), numberAtEndOf(text)};
}

} // namespace lq
