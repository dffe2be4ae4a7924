#include "platform/text_decoding.h"

#include <ust/answer.h>

#include <memory>

namespace lq {

std::optional<std::string> decodeText(std::string bytes) {
    std::size_t length = 0;
    const std::unique_ptr<char, decltype(&ust_answer_free)> text(
        ust_text_guessToUtf8(bytes.data(), bytes.size(), &length), ust_answer_free);
    if (!text)
        return std::nullopt;
    return std::string(text.get(), length);
}

} // namespace lq
