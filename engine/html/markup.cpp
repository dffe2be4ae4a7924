#include "html/markup.h"

#include "foundation/text.h"

namespace ust {

Markup& Markup::operator<<(Escaped content) {
    constexpr auto isSpecial = [](char c) { return c == '"' || c == '&' || c == '\'' || c == '<' || c == '>'; };
    if (std::ranges::none_of(content.text, isSpecial))
        return *this << content.text;
    return *this << xmlEscaped(content.text);
}

void Markup::drainIfLarge() {
    constexpr std::size_t worthACall = 256 << 10;
    if (!drain_ || text_.size() < worthACall)
        return;
    drain_(text_);
    counted_ += text_.size();
    text_.clear();
}

} // namespace ust
