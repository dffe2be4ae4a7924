#include "office/pdf_line_scripts.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace ust {
namespace {

UScriptCode scriptOf(UChar32 code) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(code, &status);
    if (U_FAILURE(status))
        return USCRIPT_INVALID_CODE;
    switch (script) {
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_BOPOMOFO:
    case USCRIPT_HANGUL:
        return USCRIPT_HAN;
    default:
        return script;
    }
}

} // namespace

void ScriptCounts::add(std::string_view text) {
    // A letter alone, as a formula's variable or an abbreviation's, tells nothing of the language.
    constexpr std::size_t fewestLetters = 2;
    std::vector<UScriptCode> word;
    const auto count = [&] {
        for (std::size_t at = 0, end = 0; word.size() >= fewestLetters && at < word.size(); at = end) {
            end = at + 1;
            while (end < word.size() && word[end] == word[at])
                ++end;
            const auto found = std::ranges::find(counts_, word[at], &std::pair<UScriptCode, std::size_t>::first);
            if (found == counts_.end())
                counts_.emplace_back(word[at], end - at);
            else
                found->second += end - at;
        }
        word.clear();
    };
    for (std::int32_t at = 0; at < std::ssize(text);) {
        UChar32 code = 0;
        U8_NEXT(text.data(), at, std::ssize(text), code);
        if (code == ' ')
            count();
        if (code < 0x80) {
            if ((code | 0x20) >= 'a' && (code | 0x20) <= 'z')
                word.push_back(USCRIPT_LATIN);
            continue;
        }
        if (!u_isalpha(code))
            continue;
        const UScriptCode script = scriptOf(code);
        if (script != USCRIPT_INVALID_CODE && script != USCRIPT_COMMON && script != USCRIPT_INHERITED)
            word.push_back(script);
    }
    count();
}

void ScriptCounts::add(const ScriptCounts& other) {
    for (const auto& [script, count] : other.counts_) {
        const auto found = std::ranges::find(counts_, script, &std::pair<UScriptCode, std::size_t>::first);
        if (found == counts_.end())
            counts_.emplace_back(script, count);
        else
            found->second += count;
    }
}

UScriptCode ScriptCounts::main() const {
    const auto most = std::ranges::max_element(counts_, {}, &std::pair<UScriptCode, std::size_t>::second);
    return most == counts_.end() ? USCRIPT_INVALID_CODE : most->first;
}

bool goesOnInAnotherScript(UScriptCode before, UScriptCode next) {
    return before != USCRIPT_INVALID_CODE && next != USCRIPT_INVALID_CODE && before != next &&
           uscript_isRightToLeft(before) == uscript_isRightToLeft(next);
}

} // namespace ust
