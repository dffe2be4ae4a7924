#include "foundation/grapheme_clusters.h"

#include "foundation/utf8.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace ust {
namespace {

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

struct TextCloser {
    void operator()(UText* text) const { utext_close(text); }
};

/// How far around the place the rules are read. A cluster that runs on beyond it, marks heaped on marks, ends at the
/// character where the stretch does.
constexpr std::size_t reach = 4096;

/// The start of the character that holds the byte.
std::size_t characterStart(std::string_view text, std::size_t at) {
    for (std::size_t back = 0; back < 4 && at > 0 && at < text.size() && isUtf8Continuation(text[at]); ++back)
        --at;
    return at;
}

} // namespace

std::size_t graphemeClusterEndFrom(std::string_view text, std::size_t at) {
    if (at == 0 || at >= text.size())
        return std::min(at, text.size());
    const std::size_t begin = characterStart(text, at > reach ? at - reach : 0);
    const std::size_t end = characterStart(text, std::min(text.size(), at + reach));
    const std::string_view stretch = text.substr(begin, end - begin);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UText, TextCloser> utf8(
        utext_openUTF8(nullptr, stretch.data(), static_cast<std::int64_t>(stretch.size()), &status));
    const std::unique_ptr<UBreakIterator, BreakIteratorCloser> clusters(
        ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
    if (U_SUCCESS(status))
        ubrk_setUText(clusters.get(), utf8.get(), &status);
    if (U_FAILURE(status)) {
        while (at < text.size() && isUtf8Continuation(text[at]))
            ++at;
        return at;
    }
    // The first end after the byte before `at`, which is `at` itself where a cluster ends there.
    const std::int32_t found = ubrk_following(clusters.get(), static_cast<std::int32_t>(at - 1 - begin));
    return found == UBRK_DONE ? end : begin + static_cast<std::size_t>(found);
}

} // namespace ust
