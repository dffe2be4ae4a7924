/// Small operations on texts as bytes. Case and white space mean those of ASCII, whatever the locale.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ust {

inline constexpr std::string_view whiteSpace = " \t\n\v\f\r";

constexpr bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr char toLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool isAsciiAlphanumeric(char c) {
    return isDigit(c) || (toLower(c) >= 'a' && toLower(c) <= 'z');
}

/// Whether the character closes what comes before it, as a comma, a full stop or a closing bracket does: a reading sets
/// no space before it, whatever white space the markup or the typesetter left there.
constexpr bool closesWhatComesBefore(char32_t c) {
    return c == ',' || c == '.' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')' || c == ']';
}

std::string toLower(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

inline bool isOneOf(std::string_view text, std::initializer_list<std::string_view> choices) {
    return std::ranges::find(choices, text) != choices.end();
}

inline bool isBlank(std::string_view text) {
    return std::ranges::all_of(text, isSpace);
}

std::string_view trimmed(std::string_view text);

/// The pieces between any of the delimiters, empty ones included.
std::vector<std::string_view> tokenize(std::string_view text, std::string_view delimiters);

/// Whether a list of words separated by white space holds this one.
bool hasWord(std::string_view words, std::string_view word);

/// What normalizeWhitespace took away at a text's ends: whether white space stood before its first character, and,
/// where it trims the end, after its last.
struct TrimmedEnds {
    bool start = false;
    bool end = false;
};

/// Turns line breaks and tabs into spaces, collapses runs of spaces, and trims the start and, if asked, the end.
TrimmedEnds normalizeWhitespace(std::string& text, bool trimEnd);

/// Escapes the five characters that XML gives a meaning, so the result is safe in text and in attribute values.
void appendXmlEscaped(std::string& out, std::string_view text);
std::string xmlEscaped(std::string_view text);

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

} // namespace ust
