#include "office/pdf_spaceless.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

namespace ust {

bool isWrittenWithoutSpacesPastThai(char32_t character) {
    const auto code = static_cast<UChar32>(character);
    // Among the scripts written with spaces after the Thai block.
    if ((code > 0x109F && code < 0x1780) || (code > 0x17FF && code < 0x2E80))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(code, &status);
    if (U_FAILURE(status))
        return false;
    switch (script) {
    // The scripts whose letters Unicode's line breaking classes as ideographic, as Japanese starters, or as breaking
    // where a dictionary finds a word's end, with their vowel signs and marks.
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_BOPOMOFO:
    case USCRIPT_THAI:
    case USCRIPT_LAO:
    case USCRIPT_KHMER:
    case USCRIPT_MYANMAR:
        return true;
    case USCRIPT_COMMON:
    case USCRIPT_INHERITED: {
        // The signs that are set full width among ideographs ("。", "、", "「", "ー", "・"), not the symbols of every
        // script, such as emoji.
        const UBlockCode block = ublock_getCode(code);
        return block == UBLOCK_CJK_SYMBOLS_AND_PUNCTUATION || block == UBLOCK_HALFWIDTH_AND_FULLWIDTH_FORMS ||
               block == UBLOCK_CJK_COMPATIBILITY_FORMS || block == UBLOCK_VERTICAL_FORMS || block == UBLOCK_HIRAGANA ||
               block == UBLOCK_KATAKANA;
    }
    default:
        return false;
    }
}

bool partsPhrasesWithSpaces(char32_t character) {
    // Their blocks: Thai and Lao, Myanmar, Khmer.
    return (character >= U'\u0E00' && character <= U'\u0EFF') || (character >= U'\u1000' && character <= U'\u109F') ||
           (character >= U'\u1780' && character <= U'\u17FF') || (character >= U'\u19E0' && character <= U'\u19FF') ||
           (character >= U'\uA9E0' && character <= U'\uA9FF') || (character >= U'\uAA60' && character <= U'\uAA7F');
}

bool isLetterOfScriptWithStops(char32_t character) {
    const auto code = static_cast<UChar32>(character);
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(code, &status);
    return U_SUCCESS(status) && (script == USCRIPT_KHMER || script == USCRIPT_MYANMAR) &&
           (U_GET_GC_MASK(code) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

bool breaksBetweenLetters(char32_t character) {
    // Unicode's line breaking classes of Hangul syllables and jamo.
    switch (u_getIntPropertyValue(static_cast<UChar32>(character), UCHAR_LINE_BREAK)) {
    case U_LB_H2:
    case U_LB_H3:
    case U_LB_JL:
    case U_LB_JV:
    case U_LB_JT:
        return true;
    default:
        return false;
    }
}

namespace {

bool ofAnotherScript(char32_t character) {
    return !isWrittenWithoutSpaces(character) && u_isalnum(static_cast<UChar32>(character));
}

} // namespace

bool joinsAnotherScript(char32_t before, char32_t after) {
    // The signs that stand with such a word or number, as "%" and "°" do, join as it does.
    const auto withAnotherScript = [](char32_t character) {
        return !isWrittenWithoutSpaces(character) && u_isgraph(static_cast<UChar32>(character));
    };
    return (partsNothingWithSpaces(before) && withAnotherScript(after)) ||
           (withAnotherScript(before) && partsNothingWithSpaces(after));
}

int unspacedWeight(char32_t before, char32_t character) {
    if (partsNothingWithSpaces(character))
        return 1;
    return ofAnotherScript(character) && !ofAnotherScript(before) ? -2 : 0;
}

bool isMostlyUnspaced(std::string_view text) {
    std::ptrdiff_t weight = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    char32_t before = U' ';
    for (std::int32_t at = 0; at < length;) {
        UChar32 character = 0;
        U8_NEXT(text.data(), at, length, character);
        const char32_t read = character > 0 ? static_cast<char32_t>(character) : U' ';
        weight += unspacedWeight(before, read);
        before = read;
    }
    return weight > 0;
}

namespace {

/// The calling thread's iterator over the places where Unicode's line breaking lets a line end, set on the run: null
/// where it cannot be.
UBreakIterator* lineBreaksOf(std::string_view run, UText& text) {
    struct Closer {
        void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
    };
    thread_local std::unique_ptr<UBreakIterator, Closer> lines;
    UErrorCode status = U_ZERO_ERROR;
    if (!lines)
        lines.reset(ubrk_open(UBRK_LINE, "", nullptr, 0, &status));
    utext_openUTF8(&text, run.data(), static_cast<std::int64_t>(run.size()), &status);
    if (lines)
        ubrk_setUText(lines.get(), &text, &status);
    return U_SUCCESS(status) ? lines.get() : nullptr;
}

} // namespace

bool mayBreakBetween(std::string_view before, std::string_view after) {
    thread_local std::string run;
    run.assign(before.substr(before.rfind(' ') + 1));
    const auto junction = static_cast<std::int32_t>(run.size());
    run.append(after.substr(0, after.find(' ')));
    UText text = UTEXT_INITIALIZER;
    UBreakIterator* lines = lineBreaksOf(run, text);
    const bool mayBreak = !lines || ubrk_isBoundary(lines, junction) != 0;
    utext_close(&text);
    return mayBreak;
}

void mayBreakAt(std::string_view run, std::span<const std::int32_t> places, std::vector<std::uint8_t>& may) {
    UText text = UTEXT_INITIALIZER;
    UBreakIterator* lines = lineBreaksOf(run, text);
    may.clear();
    for (const std::int32_t at : places)
        may.push_back(!lines || ubrk_isBoundary(lines, at) != 0);
    utext_close(&text);
}

void breaksWithin(std::string_view run, std::vector<std::int32_t>& places) {
    places.clear();
    const auto length = static_cast<std::int32_t>(run.size());
    UText text = UTEXT_INITIALIZER;
    if (UBreakIterator* lines = lineBreaksOf(run, text)) {
        for (std::int32_t at = ubrk_following(lines, 0); at != UBRK_DONE && at < length; at = ubrk_next(lines))
            places.push_back(at);
    }
    utext_close(&text);
}

double shareBeforeFirstBreak(std::string_view run) {
    const auto length = static_cast<std::int32_t>(run.size());
    UText text = UTEXT_INITIALIZER;
    UBreakIterator* lines = lineBreaksOf(run, text);
    const std::int32_t firstBreak = lines ? ubrk_following(lines, 0) : UBRK_DONE;
    utext_close(&text);
    if (firstBreak == UBRK_DONE || firstBreak >= length)
        return 1;
    std::size_t before = 0;
    std::size_t letters = 0;
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t start = at;
        UChar32 character = 0;
        U8_NEXT(run.data(), at, length, character);
        if (character < 0 || (U_GET_GC_MASK(character) & U_GC_M_MASK) == 0) {
            ++letters;
            before += start < firstBreak ? 1 : 0;
        }
    }
    return letters == 0 ? 1 : static_cast<double>(before) / static_cast<double>(letters);
}

} // namespace ust
