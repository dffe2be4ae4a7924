#include "foundation/text.h"

namespace ust {

std::string toLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = toLower(c);
    return lower;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return toLower(x) == toLower(y); });
}

std::string_view trimmed(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(whiteSpace), text.size()));
    return text.substr(0, text.find_last_not_of(whiteSpace) + 1);
}

std::vector<std::string_view> tokenize(std::string_view text, std::string_view delimiters) {
    std::vector<std::string_view> tokens;
    for (std::size_t end; (end = text.find_first_of(delimiters)) != std::string_view::npos; text.remove_prefix(end + 1))
        tokens.push_back(text.substr(0, end));
    tokens.push_back(text);
    return tokens;
}

bool hasWord(std::string_view words, std::string_view word) {
    return contains(words, word) && std::ranges::count(tokenize(words, whiteSpace), word) > 0;
}

TrimmedEnds normalizeWhitespace(std::string& text, bool trimEnd) {
    const TrimmedEnds trimmedEnds{.start = !text.empty() && isSpace(text.front()),
                                  .end = trimEnd && !text.empty() && isSpace(text.back())};
    std::size_t length = 0;
    for (const char c : text) {
        if (!isSpace(c))
            text[length++] = c;
        else if (length > 0 && text[length - 1] != ' ')
            text[length++] = ' ';
    }
    if (trimEnd && length > 0 && text[length - 1] == ' ')
        --length;
    text.resize(length);
    return trimmedEnds;
}

void appendXmlEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}

std::string xmlEscaped(std::string_view text) {
    std::string escaped;
    appendXmlEscaped(escaped, text);
    return escaped;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    for (std::size_t at; (at = text.find(from)) != std::string_view::npos; text.remove_prefix(at + from.size()))
        (result += text.substr(0, at)) += to;
    return result += text;
}

} // namespace ust
