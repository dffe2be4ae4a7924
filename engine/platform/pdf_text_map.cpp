#include "platform/pdf_text_map.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

namespace ust::platform {
namespace {

/// The value of a hexadecimal digit, in either case.
int valueOfHexDigit(char digit) {
    return std::isdigit(static_cast<unsigned char>(digit)) != 0
               ? digit - '0'
               : std::tolower(static_cast<unsigned char>(digit)) - 'a' + 10;
}

/// Reads the tokens of a map one after another: hexadecimal strings, the brackets of arrays and the words between.
class Tokens {
public:
    explicit Tokens(std::string_view map) : rest_(map) {}

    struct Token {
        enum class Kind { Hex, Open, Close, Word, End } kind;
        /// Of a hexadecimal string: its value, and how many digits it holds.
        unsigned long value = 0;
        std::size_t digits = 0;
        std::string_view word = {};
    };

    Token next() {
        while (!rest_.empty() && (std::isspace(static_cast<unsigned char>(rest_.front())) != 0 || rest_.front() == '%'))
            rest_.remove_prefix(rest_.front() == '%' ? std::min(rest_.find_first_of("\r\n"), rest_.size()) : 1);
        if (rest_.empty())
            return {Token::Kind::End};
        const char first = rest_.front();
        if (first == '[' || first == ']') {
            rest_.remove_prefix(1);
            return {first == '[' ? Token::Kind::Open : Token::Kind::Close};
        }
        if (first == '<') {
            const std::size_t end = rest_.find('>');
            if (end == std::string_view::npos)
                return {Token::Kind::End};
            Token hex{Token::Kind::Hex};
            for (const char digit : rest_.substr(1, end - 1)) {
                if (std::isxdigit(static_cast<unsigned char>(digit)) == 0)
                    continue;
                // Past eight digits the value no longer matters: it names no code of one byte.
                hex.value = hex.digits < 8 ? hex.value * 16 + static_cast<unsigned long>(valueOfHexDigit(digit)) : ~0UL;
                ++hex.digits;
            }
            rest_.remove_prefix(end + 1);
            return hex;
        }
        std::size_t end = 1;
        while (end < rest_.size() && std::isspace(static_cast<unsigned char>(rest_[end])) == 0 &&
               std::string_view("[]<%/").find(rest_[end]) == std::string_view::npos)
            ++end;
        Token word{Token::Kind::Word};
        word.word = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return word;
    }

private:
    std::string_view rest_;
};

using Token = Tokens::Token;
using enum Token::Kind;

constexpr unsigned long codes = 256;

} // namespace

std::bitset<256> codesWithText(std::string_view map) {
    std::bitset<256> mapped;
    const std::bitset<256> every = std::bitset<256>().set();
    Tokens tokens(map);
    for (Token token = tokens.next(); token.kind != End; token = tokens.next()) {
        if (token.kind != Word)
            continue;
        if (token.word == "usecmap")
            return every;
        if (token.word == "beginbfchar") {
            for (Token source = tokens.next(); source.kind == Hex; source = tokens.next()) {
                const Token text = tokens.next();
                if (text.kind != Hex && (text.kind != Word || !text.word.starts_with('/')))
                    return every;
                // A glyph's name, in place of its text, gives it text too.
                if (source.value < codes && (text.kind == Word || text.digits > 0))
                    mapped.set(source.value);
            }
        } else if (token.word == "beginbfrange") {
            for (Token low = tokens.next(); low.kind == Hex; low = tokens.next()) {
                const Token high = tokens.next();
                Token text = tokens.next();
                if (high.kind != Hex || (text.kind != Hex && text.kind != Open))
                    return every;
                // An array gives each code of the range a text of its own.
                if (text.kind == Open) {
                    unsigned long code = low.value;
                    for (text = tokens.next(); text.kind == Hex; text = tokens.next(), ++code) {
                        if (code < codes && code <= high.value && text.digits > 0)
                            mapped.set(code);
                    }
                    if (text.kind != Close)
                        return every;
                } else if (text.digits > 0) {
                    for (unsigned long code = low.value; code <= high.value && code < codes; ++code)
                        mapped.set(code);
                }
            }
        }
    }
    return mapped;
}

namespace {

/// The value of `digits` read as hexadecimal, written in capitals as glyph names write them, or -1 where one is not
/// such a digit.
long hexValue(std::string_view digits) {
    long value = 0;
    for (const char digit : digits) {
        if (std::isdigit(static_cast<unsigned char>(digit)) == 0 && (digit < 'A' || digit > 'F'))
            return -1;
        value = value * 16 + valueOfHexDigit(digit);
    }
    return value;
}

/// Whether `value` is a character that a name may stand for: not a surrogate, and within Unicode.
bool isScalar(long value) {
    return value >= 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

std::u32string lettersOfComponent(std::string_view name) {
    static constexpr std::pair<std::string_view, std::u32string_view> ligatures[] = {
        {"ff", U"ff"}, {"fi", U"fi"}, {"fl", U"fl"}, {"ffi", U"ffi"}, {"ffl", U"ffl"},
    };
    for (const auto& [ligature, letters] : ligatures) {
        if (name == ligature)
            return std::u32string(letters);
    }
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name.front())))
        return std::u32string(1, static_cast<char32_t>(name.front()));
    std::u32string letters;
    if (name.starts_with("uni") && name.size() > 3 && (name.size() - 3) % 4 == 0) {
        for (name.remove_prefix(3); !name.empty(); name.remove_prefix(4)) {
            const long value = hexValue(name.substr(0, 4));
            if (!isScalar(value))
                return {};
            letters.push_back(static_cast<char32_t>(value));
        }
    } else if (name.starts_with('u') && name.size() >= 5 && name.size() <= 7) {
        const long value = hexValue(name.substr(1));
        if (isScalar(value))
            letters.push_back(static_cast<char32_t>(value));
    }
    return letters;
}

} // namespace

std::u32string lettersOfGlyphName(std::string_view name) {
    name = name.substr(0, name.find('.'));
    std::u32string letters;
    while (!name.empty()) {
        const std::size_t end = std::min(name.find('_'), name.size());
        std::u32string part = lettersOfComponent(name.substr(0, end));
        if (part.empty())
            return {};
        letters += part;
        name.remove_prefix(std::min(end + 1, name.size()));
    }
    return letters;
}

std::u32string textOfTexBitmapSlot(unsigned code) {
    // From 13: the quotes, the guillemets, the dashes, then after the compound word mark and the zero drawn for a per
    // mille sign, the dotless letters and the ligatures.
    static constexpr std::u32string_view low[] = {
        U"\u201A", U"\u2039", U"\u203A", U"\u201C", U"\u201D", U"\u201E", U"\u00AB", U"\u00BB", U"\u2013", U"\u2014",
        U"",       U"",       U"\u0131", U"\u0237", U"ff",     U"fi",     U"fl",     U"ffi",    U"ffl",
    };
    // From 128: the letters of Central and Eastern Europe that Latin-1 lacks, capitals then small, then the section
    // sign, the inverted marks and the pound.
    static constexpr std::u32string_view high[] = {
        U"\u0102", U"\u0104", U"\u0106", U"\u010C", U"\u010E", U"\u011A", U"\u0118", U"\u011E", U"\u0139", U"\u013D",
        U"\u0141", U"\u0143", U"\u0147", U"\u014A", U"\u0150", U"\u0154", U"\u0158", U"\u015A", U"\u0160", U"\u015E",
        U"\u0164", U"\u0162", U"\u0170", U"\u016E", U"\u0178", U"\u0179", U"\u017D", U"\u017B", U"\u0132", U"\u0130",
        U"\u0111", U"\u00A7", U"\u0103", U"\u0105", U"\u0107", U"\u010D", U"\u010F", U"\u011B", U"\u0119", U"\u011F",
        U"\u013A", U"\u013E", U"\u0142", U"\u0144", U"\u0148", U"\u014B", U"\u0151", U"\u0155", U"\u0159", U"\u015B",
        U"\u0161", U"\u015F", U"\u0165", U"\u0163", U"\u0171", U"\u016F", U"\u00FF", U"\u017A", U"\u017E", U"\u017C",
        U"\u0133", U"\u00A1", U"\u00BF", U"\u00A3",
    };
    constexpr unsigned first = 13;
    constexpr unsigned letters = 0x80;
    constexpr unsigned latin1 = letters + std::size(high);
    if (code >= first && code < first + std::size(low))
        return std::u32string(low[code - first]);
    if (code >= letters && code < latin1)
        return std::u32string(high[code - letters]);
    // From 192 the letters of Latin-1, but that the encoding puts the ligatures of O and E where Latin-1 has its signs
    // of multiplication and division, draws the capital of the sharp s as two letters and the sharp s last.
    switch (code) {
    case 0xD7:
        return U"\u0152";
    case 0xF7:
        return U"\u0153";
    case 0xDF:
        return U"SS";
    case 0xFF:
        return U"\u00DF";
    default:
        return code >= latin1 && code <= 0xFF ? std::u32string(1, static_cast<char32_t>(code)) : std::u32string();
    }
}

std::optional<std::u32string_view> textOfTexBigSymbol(std::string_view name) {
    // Each delimiter comes in four sizes, each operator in two; the stems are in order for the search.
    static constexpr std::pair<std::string_view, std::u32string_view> delimiters[] = {
        {"angbracketleft", U"\u27E8"}, {"angbracketright", U"\u27E9"}, {"backslash", U"\\"},
        {"braceleft", U"{"},           {"braceright", U"}"},           {"bracketleft", U"["},
        {"bracketright", U"]"},        {"ceilingleft", U"\u2308"},     {"ceilingright", U"\u2309"},
        {"floorleft", U"\u230A"},      {"floorright", U"\u230B"},      {"parenleft", U"("},
        {"parenright", U")"},          {"radical", U"\u221A"},         {"slash", U"/"},
    };
    static constexpr std::pair<std::string_view, std::u32string_view> operators[] = {
        {"circledot", U"\u2A00"},    {"circlemultiply", U"\u2A02"}, {"circleplus", U"\u2A01"},
        {"contintegral", U"\u222E"}, {"coproduct", U"\u2210"},      {"integral", U"\u222B"},
        {"intersection", U"\u22C2"}, {"logicaland", U"\u22C0"},     {"logicalor", U"\u22C1"},
        {"product", U"\u220F"},      {"summation", U"\u2211"},      {"union", U"\u22C3"},
        {"unionmulti", U"\u2A04"},   {"unionsq", U"\u2A06"},
    };
    // The pieces of tall brackets and radicals. The bars are left out: TeX stacks the same glyph for a bar of every
    // size, so that no piece of it tells where the bar begins.
    static constexpr std::pair<std::string_view, std::u32string_view> pieces[] = {
        {"braceex", U""},         {"braceleftbt", U""},    {"braceleftmid", U""},   {"bracelefttp", U"{"},
        {"bracerightbt", U""},    {"bracerightmid", U""},  {"bracerighttp", U"}"},  {"bracketleftbt", U""},
        {"bracketleftex", U""},   {"bracketlefttp", U"["}, {"bracketrightbt", U""}, {"bracketrightex", U""},
        {"bracketrighttp", U"]"}, {"parenleftbt", U""},    {"parenleftex", U""},    {"parenlefttp", U"("},
        {"parenrightbt", U""},    {"parenrightex", U""},   {"parenrighttp", U")"},  {"radicalbt", U"\u221A"},
        {"radicaltp", U""},       {"radicalvertex", U""},
    };
    const auto find = [](const auto& table, std::string_view stem) -> std::optional<std::u32string_view> {
        const auto found =
            std::ranges::lower_bound(table, stem, {}, &std::pair<std::string_view, std::u32string_view>::first);
        return found != std::end(table) && found->first == stem ? std::optional(found->second) : std::nullopt;
    };
    // Shorter than the shortest of the names: most glyphs of text.
    if (name.size() < std::string_view("braceex").size())
        return std::nullopt;
    if (const std::optional<std::u32string_view> piece = find(pieces, name))
        return piece;
    for (const std::string_view size : {"bigg", "Bigg", "big", "Big"}) {
        if (name.ends_with(size))
            return find(delimiters, name.substr(0, name.size() - size.size()));
    }
    for (const std::string_view style : {"text", "display"}) {
        if (name.ends_with(style))
            return find(operators, name.substr(0, name.size() - style.size()));
    }
    return std::nullopt;
}

} // namespace ust::platform
