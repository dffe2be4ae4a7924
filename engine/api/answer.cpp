#include <ust/answer.h>

#include "api/guard.h"
#include "foundation/answer_text.h"
#include "foundation/decoders.h"
#include "foundation/text_guess.h"
#include "foundation/utf8.h"

#include <cstdlib>
#include <cstring>

using namespace ust;

namespace {

/// The text in a block that ust_answer_free releases; null when memory runs out.
char* copyToHost(const std::string& text, size_t& length) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    length = text.size();
    return copy;
}

} // namespace

char* ust_answer_toUtf8(const char* bytes, size_t size, const char* contentType, const char* serverEncoding,
                        size_t* length) {
    *length = 0;
    return guarded<char*>(nullptr, [&]() -> char* {
        // Only this one value of the setting says something; the services that send Latin-1 send Windows' superset of
        // it, which is what the label reads as.
        const std::string_view assumed = fromHost(serverEncoding) == "latin1" ? "latin1" : "";
        return copyToHost(answerToUtf8({bytes, bytes ? size : 0}, fromHost(contentType), assumed), *length);
    });
}

char* ust_answer_plainToUtf8(const char* bytes, size_t size, const char* contentType, size_t* length) {
    *length = 0;
    return guarded<char*>(nullptr, [&]() -> char* {
        return copyToHost(plainAnswerToUtf8({bytes, bytes ? size : 0}, fromHost(contentType)), *length);
    });
}

char* ust_answer_pageToUtf8(const char* bytes, size_t size, const char* contentType, size_t* length) {
    *length = 0;
    return guarded<char*>(nullptr, [&]() -> char* {
        return copyToHost(pageAnswerToUtf8({bytes, bytes ? size : 0}, fromHost(contentType)), *length);
    });
}

char* ust_text_toUtf8(const char* bytes, size_t size, const char* label, size_t* length) {
    *length = 0;
    return guarded<char*>(nullptr, [&]() -> char* {
        const std::string_view text(bytes ? bytes : "", bytes ? size : 0);
        const auto encoding = encodingForLabel(fromHost(label));
        if (!encoding && !byteOrderMarkOf(text))
            return nullptr;
        return copyToHost(decodeMarkedToUtf8(text, encoding.value_or(Encoding::Utf8)), *length);
    });
}

char* ust_text_guessToUtf8(const char* bytes, size_t size, size_t* length) {
    *length = 0;
    return guarded<char*>(nullptr, [&]() -> char* {
        const auto text = guessedTextToUtf8(std::string(bytes ? bytes : "", bytes ? size : 0));
        return text ? copyToHost(*text, *length) : nullptr;
    });
}

char* ust_markup_toUtf8(const char* bytes, size_t size, size_t* length) {
    *length = 0;
    return guarded<char*>(nullptr, [&]() -> char* {
        return copyToHost(markupToUtf8(std::string(bytes ? bytes : "", bytes ? size : 0)), *length);
    });
}

void ust_answer_free(char* text) {
    std::free(text);
}
