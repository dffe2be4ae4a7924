/// Scripts written without spaces between their words, whose lines break between two letters with nothing lost:
/// Chinese, Japanese, Thai, Lao, Khmer and Myanmar. Any thread may call it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ust {

/// Whether the character, at or past the Thai block, is a letter of such a script or a sign that their text sets full
/// width with them.
bool isWrittenWithoutSpacesPastThai(char32_t character);

/// Whether the character is a letter of such a script, or a sign that their text sets full width with them, such as
/// "。" and "、": a character that Unicode's line breaking (UAX 14) lets a line break beside without a space.
/// Hangul is not among them: Korean parts its words with spaces. Most of a book's letters stand before them.
inline bool isWrittenWithoutSpaces(char32_t character) {
    return character >= U'\u0E00' && isWrittenWithoutSpacesPastThai(character);
}

/// Whether the character is a letter of such a script that still parts its phrases with spaces, as Thai, Lao, Khmer
/// and Myanmar do: a gap as wide as a space parts two of its letters, as it parts two Latin ones.
bool partsPhrasesWithSpaces(char32_t character);

/// Whether the character is a letter or a mark of such a script that ends each sentence with a sign of its own, as
/// Khmer and Myanmar do, and Thai and Lao do not.
bool isLetterOfScriptWithStops(char32_t character);

/// Whether the character is a letter of a script written with spaces whose lines may yet break between any two of its
/// letters, as Korean's do: a line may end inside a word.
bool breaksBetweenLetters(char32_t character);

/// Whether the character is a letter of such a script that parts not even its phrases with spaces, as Chinese and
/// Japanese, or a sign that their text sets full width with them.
inline bool partsNothingWithSpaces(char32_t character) {
    return isWrittenWithoutSpaces(character) && !partsPhrasesWithSpaces(character);
}

/// Whether one of the two characters is such a letter and the other a letter, a digit or a sign of another script, as
/// at the ends of a Latin word or a number among Chinese or Japanese.
bool joinsAnotherScript(char32_t before, char32_t after);

/// For telling a line of Chinese or Japanese, what the character weighs after the one before it: 1 for such a letter,
/// -2 for the first letter or digit of a word or a number of another script, which weighs as a word of Chinese or
/// Japanese of two letters does, and 0 for anything else. A line whose characters add up to more than 0 is one.
int unspacedWeight(char32_t before, char32_t character);

/// Whether a line of text in UTF-8 is one of Chinese or Japanese.
bool isMostlyUnspaced(std::string_view text);

/// Of a run of such letters in UTF-8, the share of its letters, marks aside, that stand before the first place where
/// Unicode's line breaking lets a line end: a line of Chinese or Japanese may end after almost any letter, one of
/// Thai, Lao, Khmer or Myanmar only at the end of a word, which a dictionary finds. 1 where it may end nowhere within.
double shareBeforeFirstBreak(std::string_view run);
/// Whether Unicode's line breaking, with its dictionary of words, lets a line end between the last run of `before` and
/// the first of `after`, each in UTF-8 and parted from the rest by a space: between two words of such letters, and not
/// inside one.
bool mayBreakBetween(std::string_view before, std::string_view after);
/// For each of the places in `run`, offsets in its UTF-8 in order, whether Unicode's line breaking lets a line end
/// there: 1 or 0 in `may`, or 1 for each where it cannot tell.
void mayBreakAt(std::string_view run, std::span<const std::int32_t> places, std::vector<std::uint8_t>& may);
/// The places within a run of such letters in UTF-8 where Unicode's line breaking, with its dictionary of words, lets
/// a line end: offsets into its UTF-8 in order, without its start and its end. None where it cannot tell.
void breaksWithin(std::string_view run, std::vector<std::int32_t>& places);
/// The same for the first run of a line's text, up to its first space: the share of a line's first word that a line
/// broken within it may have held.
inline double shareOfFirstRunBeforeBreak(std::string_view text) {
    return shareBeforeFirstBreak(text.substr(0, text.find(' ')));
}

/// Whether a line that ends with `last` goes on with `next` without a space between them.
inline bool joinsWithoutSpace(char32_t last, char32_t next) {
    return isWrittenWithoutSpaces(last) && isWrittenWithoutSpaces(next);
}

} // namespace ust
