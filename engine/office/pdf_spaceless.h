/// Scripts written without spaces between their words, whose lines break between two letters with nothing lost:
/// Chinese, Japanese, Thai, Lao, Khmer and Myanmar. Any thread may call it.
#pragma once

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

/// Whether the character is a letter of a script written with spaces whose lines may yet break between any two of its
/// letters, as Korean's do: a line may end inside a word.
bool breaksBetweenLetters(char32_t character);

/// Whether a line that ends with `last` goes on with `next` without a space between them.
inline bool joinsWithoutSpace(char32_t last, char32_t next) {
    return isWrittenWithoutSpaces(last) && isWrittenWithoutSpaces(next);
}

} // namespace ust
