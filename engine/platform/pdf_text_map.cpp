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

std::optional<std::u32string_view> textOfTexMathGlyph(std::string_view name) {
    // In the order of their names, for the search.
    static constexpr std::pair<std::string_view, std::u32string_view> glyphs[] = {
        {"Digamma", U"\u03DD"},
        {"Finv", U"\u2132"},
        {"Gmir", U"\u2141"},
        {"Ifractur", U"\u2111"},
        {"Omegainv", U"\u2127"},
        {"Rfractur", U"\u211C"},
        {"Yen", U"\u00A5"},
        {"angbracketleft", U"\u27E8"},
        {"angbracketright", U"\u27E9"},
        {"anticlockwise", U"\u27F2"},
        {"approxorequal", U"\u224A"},
        {"archleftdown", U"\u21B6"},
        {"archrightdown", U"\u21B7"},
        {"arrowbothv", U"\u2195"},
        {"arrowdblbothv", U"\u21D5"},
        {"arrowleftbothalf", U"\u21BD"},
        {"arrowlefttophalf", U"\u21BC"},
        {"arrownortheast", U"\u2197"},
        {"arrownorthwest", U"\u2196"},
        {"arrowparrleftright", U"\u21C6"},
        {"arrowparrrightleft", U"\u21C4"},
        {"arrowrightbothalf", U"\u21C1"},
        {"arrowrighttophalf", U"\u21C0"},
        {"arrowsoutheast", U"\u2198"},
        {"arrowsouthwest", U"\u2199"},
        {"arrowtailleft", U"\u21A2"},
        {"arrowtailright", U"\u21A3"},
        {"arrowtripleleft", U"\u21DA"},
        {"arrowtripleright", U"\u21DB"},
        {"bardbl", U"\u2225"},
        {"beth", U"\u2136"},
        {"between", U"\u226C"},
        {"ceilingleft", U"\u2308"},
        {"ceilingright", U"\u2309"},
        {"check", U"\u2713"},
        {"circleR", U"\u00AE"},
        {"circleS", U"\u24C8"},
        {"circleasterisk", U"\u229B"},
        {"circlecopyrt", U"\u25EF"},
        {"circledivide", U"\u2298"},
        {"circledot", U"\u2299"},
        {"circleequal", U"\u229C"},
        {"circleminus", U"\u2296"},
        {"circlering", U"\u229A"},
        {"clockwise", U"\u27F3"},
        {"complement", U"\u2201"},
        {"coproduct", U"\u2A3F"},
        {"curlyleft", U"\u21AB"},
        {"curlyright", U"\u21AC"},
        {"daleth", U"\u2138"},
        {"dblarrowdwn", U"\u21CA"},
        {"dblarrowheadleft", U"\u219E"},
        {"dblarrowheadright", U"\u21A0"},
        {"dblarrowup", U"\u21C8"},
        {"defines", U"\u225C"},
        {"diamondmath", U"\u22C4"},
        {"diamondsolid", U"\u2666"},
        {"difference", U"\u224F"},
        {"dividemultiply", U"\u22C7"},
        {"dotlessj", U"\u0237"},
        {"dotplus", U"\u2214"},
        {"downfall", U"\u22CE"},
        {"downslope", U"\u29F9"},
        {"eightoldstyle", U"8"},
        {"epsilon1", U"\u03F5"},
        {"epsiloninv", U"\u03F6"},
        {"equaldotleftright", U"\u2252"},
        {"equaldotrightleft", U"\u2253"},
        {"equalorfollows", U"\u22DF"},
        {"equalorgreater", U"\u2A96"},
        {"equalorless", U"\u2A95"},
        {"equalorprecedes", U"\u22DE"},
        {"equalorsimilar", U"\u2242"},
        {"equalsdots", U"\u2251"},
        {"equivasymptotic", U"\u224D"},
        {"fiveoldstyle", U"5"},
        {"flat", U"\u266D"},
        {"floorleft", U"\u230A"},
        {"floorright", U"\u230B"},
        {"follownotdbleqv", U"\u2ABA"},
        {"follownotslnteql", U"\u2AB6"},
        {"followornoteqvlnt", U"\u22E9"},
        {"follows", U"\u227B"},
        {"followsequal", U"\u2AB0"},
        {"followsorcurly", U"\u227D"},
        {"followsorequal", U"\u227F"},
        {"forces", U"\u22A9"},
        {"forcesbar", U"\u22AA"},
        {"fork", U"\u22D4"},
        {"fouroldstyle", U"4"},
        {"frown", U"\u2322"},
        {"geomequivalent", U"\u224E"},
        {"greaterdbleqlless", U"\u2A8C"},
        {"greaterdblequal", U"\u2267"},
        {"greaterdot", U"\u22D7"},
        {"greaterlessequal", U"\u22DB"},
        {"greatermuch", U"\u226B"},
        {"greaternotdblequal", U"\u2A8A"},
        {"greaternotequal", U"\u2A88"},
        {"greaterorapproxeql", U"\u2A86"},
        {"greaterornotdbleql", U"\u2269"},
        {"greaterornotequal", U"\u2269"},
        {"greaterorsimilar", U"\u2273"},
        {"harpoondownleft", U"\u21C3"},
        {"harpoondownright", U"\u21C2"},
        {"harpoonleftright", U"\u21CC"},
        {"harpoonrightleft", U"\u21CB"},
        {"harpoonupleft", U"\u21BF"},
        {"harpoonupright", U"\u21BE"},
        {"integerdivide", U"\u2216"},
        {"intercal", U"\u22BA"},
        {"intersectiondbl", U"\u22D2"},
        {"intersectionsq", U"\u2293"},
        {"latticetop", U"\u22A4"},
        {"lessdbleqlgreater", U"\u2A8B"},
        {"lessdblequal", U"\u2266"},
        {"lessdot", U"\u22D6"},
        {"lessequalgreater", U"\u22DA"},
        {"lessmuch", U"\u226A"},
        {"lessnotdblequal", U"\u2A89"},
        {"lessnotequal", U"\u2A87"},
        {"lessorapproxeql", U"\u2A85"},
        {"lessornotdbleql", U"\u2268"},
        {"lessornotequal", U"\u2268"},
        {"lessorsimilar", U"\u2272"},
        {"lscript", U"\u2113"},
        {"maltesecross", U"\u2720"},
        {"measuredangle", U"\u2221"},
        {"multicloseleft", U"\u22C9"},
        {"multicloseright", U"\u22CA"},
        {"multimap", U"\u22B8"},
        {"multiopenleft", U"\u22CB"},
        {"multiopenright", U"\u22CC"},
        {"nand", U"\u22BC"},
        {"natural", U"\u266E"},
        {"nineoldstyle", U"9"},
        {"notapproxequal", U"\u2247"},
        {"notarrowboth", U"\u21AE"},
        {"notarrowleft", U"\u219A"},
        {"notarrowright", U"\u219B"},
        {"notbar", U"\u2224"},
        {"notdblarrowboth", U"\u21CE"},
        {"notdblarrowleft", U"\u21CD"},
        {"notdblarrowright", U"\u21CF"},
        {"notexistential", U"\u2204"},
        {"notfollows", U"\u2281"},
        {"notfollowsoreql", U"\u2AB0\u0338"},
        {"notforces", U"\u22AE"},
        {"notforcesextra", U"\u22AF"},
        {"notgreaterdblequal", U"\u2267\u0338"},
        {"notgreaterequal", U"\u2271"},
        {"notgreaterorslnteql", U"\u2A7E\u0338"},
        {"notlessdblequal", U"\u2266\u0338"},
        {"notlessequal", U"\u2270"},
        {"notlessorslnteql", U"\u2A7D\u0338"},
        {"notprecedesoreql", U"\u2AAF\u0338"},
        {"notsatisfies", U"\u22AD"},
        {"notsimilar", U"\u2241"},
        {"notsubseteql", U"\u2288"},
        {"notsubsetordbleql", U"\u2AC5\u0338"},
        {"notsubsetoreql", U"\u228A"},
        {"notsuperseteql", U"\u2289"},
        {"notsupersetordbleql", U"\u2AC6\u0338"},
        {"notsupersetoreql", U"\u228B"},
        {"nottriangeqlleft", U"\u22EC"},
        {"nottriangeqlright", U"\u22ED"},
        {"nottriangleleft", U"\u22EA"},
        {"nottriangleright", U"\u22EB"},
        {"notturnstile", U"\u22AC"},
        {"oneoldstyle", U"1"},
        {"orunderscore", U"\u22BB"},
        {"owner", U"\u220B"},
        {"perpcorrespond", U"\u2A5E"},
        {"pi1", U"\u03D6"},
        {"planckover2pi", U"\u210F"},
        {"planckover2pi1", U"\u210F"},
        {"precedenotdbleqv", U"\u2AB9"},
        {"precedenotslnteql", U"\u2AB5"},
        {"precedeornoteqvlnt", U"\u22E8"},
        {"precedesequal", U"\u2AAF"},
        {"precedesorcurly", U"\u227C"},
        {"precedesorequal", U"\u227E"},
        {"prime", U"\u2032"},
        {"primereverse", U"\u2035"},
        {"revasymptequal", U"\u22CD"},
        {"revsimilar", U"\u223D"},
        {"rho1", U"\u03F1"},
        {"rightanglene", U"\u231D"},
        {"rightanglenw", U"\u231C"},
        {"rightanglese", U"\u231F"},
        {"rightanglesw", U"\u231E"},
        {"ringinequal", U"\u2256"},
        {"satisfies", U"\u22A8"},
        {"sevenoldstyle", U"7"},
        {"sharp", U"\u266F"},
        {"shiftleft", U"\u21B0"},
        {"shiftright", U"\u21B1"},
        {"similarequal", U"\u2243"},
        {"sixoldstyle", U"6"},
        {"slurabove", U"\u2322"},
        {"slurbelow", U"\u2323"},
        {"smile", U"\u2323"},
        {"sphericalangle", U"\u2222"},
        {"square", U"\u25A1"},
        {"squaredot", U"\u22A1"},
        {"squareimage", U"\u228F"},
        {"squareminus", U"\u229F"},
        {"squaremultiply", U"\u22A0"},
        {"squareoriginal", U"\u2290"},
        {"squareplus", U"\u229E"},
        {"squaresolid", U"\u25A0"},
        {"squiggleleftright", U"\u21AD"},
        {"squiggleright", U"\u21DD"},
        {"star", U"\u22C6"},
        {"subsetdbl", U"\u22D0"},
        {"subsetdblequal", U"\u2AC5"},
        {"subsetnoteql", U"\u228A"},
        {"subsetornotdbleql", U"\u2ACB"},
        {"subsetornoteql", U"\u2ACB"},
        {"subsetsqequal", U"\u2291"},
        {"supersetdbl", U"\u22D1"},
        {"supersetdblequal", U"\u2AC6"},
        {"supersetnoteql", U"\u228B"},
        {"supersetornotdbleql", U"\u2ACC"},
        {"supersetornoteql", U"\u2ACC"},
        {"supersetsqequal", U"\u2292"},
        {"threeoldstyle", U"3"},
        {"triangle", U"\u25B3"},
        {"triangledownsld", U"\u25BC"},
        {"triangleinv", U"\u25BD"},
        {"triangleleft", U"\u25C1"},
        {"triangleleftequal", U"\u22B4"},
        {"triangleleftsld", U"\u25C0"},
        {"triangleright", U"\u25B7"},
        {"trianglerightequal", U"\u22B5"},
        {"trianglerightsld", U"\u25B6"},
        {"trianglesolid", U"\u25B2"},
        {"turnstileleft", U"\u22A2"},
        {"turnstileright", U"\u22A3"},
        {"twooldstyle", U"2"},
        {"uniondbl", U"\u22D3"},
        {"unionmulti", U"\u228E"},
        {"unionsq", U"\u2294"},
        {"uprise", U"\u22CF"},
        {"upslope", U"\u29F8"},
        {"wreathproduct", U"\u2240"},
        {"zerooldstyle", U"0"},
    };
    static_assert(std::ranges::is_sorted(glyphs, {}, &std::pair<std::string_view, std::u32string_view>::first));
    const auto found =
        std::ranges::lower_bound(glyphs, name, {}, &std::pair<std::string_view, std::u32string_view>::first);
    return found != std::end(glyphs) && found->first == name ? std::optional(found->second) : std::nullopt;
}

} // namespace ust::platform
