#include "office/pdf_line_scripts.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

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
    // A letter alone, as a formula's variable or an abbreviation's, tells nothing of the language: a word's first
    // letter is counted once a second one follows it.
    std::size_t lettersInWord = 0;
    UScriptCode first = USCRIPT_INVALID_CODE;
    // Each script's place among the counts is found once it is first counted, so that the scripts stand in the order
    // in which they came. Most letters are Latin, which are counted apart and added at the end.
    constexpr std::size_t none = SIZE_MAX;
    std::size_t latin = none;
    std::size_t latinLetters = 0;
    std::size_t last = none;
    const auto placeOf = [&](UScriptCode script) {
        const auto found = std::ranges::find(counts_, script, &std::pair<UScriptCode, std::size_t>::first);
        const auto place = static_cast<std::size_t>(found - counts_.begin());
        if (found == counts_.end())
            counts_.emplace_back(script, 0);
        return place;
    };
    const auto count = [&](UScriptCode script) {
        if (script == USCRIPT_LATIN) {
            if (latin == none)
                latin = placeOf(script);
            ++latinLetters;
            return;
        }
        if (last == none || counts_[last].first != script)
            last = placeOf(script);
        ++counts_[last].second;
    };
    const auto letter = [&](UScriptCode script) {
        if (lettersInWord == 0) {
            first = script;
        } else {
            if (lettersInWord == 1)
                count(first);
            count(script);
        }
        ++lettersInWord;
    };
    for (std::int32_t at = 0; at < std::ssize(text);) {
        UChar32 code = 0;
        U8_NEXT(text.data(), at, std::ssize(text), code);
        if (code == ' ')
            lettersInWord = 0;
        if (code < 0x80) {
            if ((code | 0x20) >= 'a' && (code | 0x20) <= 'z')
                letter(USCRIPT_LATIN);
            continue;
        }
        if (!u_isalpha(code))
            continue;
        const UScriptCode script = scriptOf(code);
        if (script != USCRIPT_INVALID_CODE && script != USCRIPT_COMMON && script != USCRIPT_INHERITED)
            letter(script);
    }
    if (latin != none)
        counts_[latin].second += latinLetters;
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
