#include <ust/answer.h>

#include "api/guard.h"
#include "foundation/answer_text.h"

#include <cstdlib>
#include <cstring>

using namespace ust;

char* ust_answer_toUtf8(const char* bytes, size_t size, const char* serverEncoding, size_t* length) {
    *length = 0;
    return guarded<char*>(nullptr, [&]() -> char* {
        const std::string_view assumed = fromHost(serverEncoding) == "latin1" ? "ISO-8859-1" : "";
        const std::string text = answerToUtf8({bytes, bytes ? size : 0}, assumed);
        auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
        if (!copy)
            return nullptr;
        std::memcpy(copy, text.c_str(), text.size() + 1);
        *length = text.size();
        return copy;
    });
}

void ust_answer_free(char* text) {
    std::free(text);
}
