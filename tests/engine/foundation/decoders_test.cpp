#include "foundation/decoders.h"

#include <gmock/gmock.h>

using namespace ust;

namespace {

/// Each bound of UTF-8's second byte, and of its lead bytes, on both sides: the form just inside reads as its
/// character, and the one just outside as one error for each byte that the standard's decoder refuses.
TEST(Utf8Decoder, KeepsEachLeadBytesBounds) {
    const struct {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"the least two-byte form", "\xC2\x80", "\u0080"},
        {"an overlong two-byte form of \"/\"", "\xC0\xAF", "\uFFFD\uFFFD"},
        {"an overlong two-byte form of U+007F", "\xC1\xBF", "\uFFFD\uFFFD"},
        {"the least three-byte form", "\xE0\xA0\x80", "\u0800"},
        {"an overlong three-byte form of \"/\"", "\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},
        {"an overlong three-byte form of U+07FF", "\xE0\x9F\xBF", "\uFFFD\uFFFD\uFFFD"},
        {"the last letter before the surrogates", "\xED\x9F\xBF", "\uD7FF"},
        {"the first surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"the last surrogate", "\xED\xBF\xBF", "\uFFFD\uFFFD\uFFFD"},
        {"the least four-byte form", "\xF0\x90\x80\x80", "\U00010000"},
        {"an overlong four-byte form of U+FFFF", "\xF0\x8F\xBF\xBF", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"the last code point", "\xF4\x8F\xBF\xBF", "\U0010FFFF"},
        {"the first past the last code point", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a lead byte past the last code point", "\xF5\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a second byte past a continuation's bound", "\xC2\xC0", "\uFFFD\uFFFD"},
        {"a second byte past a continuation's bound after a three-byte lead", "\xE1\xC0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"a second byte past a continuation's bound after a four-byte lead", "\xF1\xC0\x80\x80",
         "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a third byte that is no continuation, read again", "\xE1\x80/", "\uFFFD/"},
        {"a sequence cut short by the end", "\xF1\x80\x80", "\uFFFD"},
    };
    for (const auto& [what, bytes, text] : cases)
        EXPECT_EQ(decodeToUtf8(bytes, Encoding::Utf8), text) << what;
}

} // namespace
