#include "office/docx_number_formats.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace ust {
namespace {

using Symbols = std::span<const std::string_view>;

constexpr char32_t maximumCodePoint = 0x10FFFF;
constexpr char32_t firstSurrogate = 0xD800;
constexpr char32_t lastSurrogate = 0xDFFF;

/// The characters of the text, each as one piece.
std::vector<std::string_view> charactersOf(std::string_view text) {
    std::vector<std::string_view> characters;
    while (!text.empty()) {
        const std::size_t length = std::max<std::size_t>(1, utf8_characterLength(text));
        characters.push_back(text.substr(0, length));
        text.remove_prefix(std::min(length, text.size()));
    }
    return characters;
}

/// As letters count: A to Z, then AA to ZZ, then AAA.
std::string repeatedLetter(int number, Symbols letters) {
    const auto count = static_cast<int>(letters.size());
    std::string text;
    for (int times = (number - 1) / count + 1; times > 0; --times)
        text += letters[static_cast<std::size_t>((number - 1) % count)];
    return text;
}

std::string repeatedLetter(int number, std::string_view letters) {
    const std::vector<std::string_view> characters = charactersOf(letters);
    return repeatedLetter(number, Symbols(characters));
}

/// The characters in turn, again from the first after the last.
std::string cycled(int number, std::string_view letters) {
    const std::vector<std::string_view> characters = charactersOf(letters);
    return std::string(characters[static_cast<std::size_t>(number - 1) % characters.size()]);
}

/// Each digit written as its own character.
std::string digitByDigit(int number, std::string_view digits) {
    const std::vector<std::string_view> characters = charactersOf(digits);
    std::string text;
    for (const char digit : std::to_string(number))
        text += characters[static_cast<std::size_t>(digit - '0')];
    return text;
}

std::string roman(int number, bool upper) {
    static constexpr std::pair<int, std::string_view> values[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
    };
    std::string text;
    for (const auto& [value, letters] : values) {
        for (; number >= value; number -= value)
            text += letters;
    }
    if (upper)
        std::ranges::transform(text, text.begin(), [](char c) { return static_cast<char>(c - 'a' + 'A'); });
    return text;
}

constexpr std::string_view englishOnes[] = {
    "zero", "one",    "two",    "three",    "four",     "five",    "six",     "seven",     "eight",    "nine",
    "ten",  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
};
constexpr std::string_view englishTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                            "fifty", "sixty", "seventy", "eighty", "ninety"};

std::string englishBelowThousand(int number) {
    std::string text;
    if (number >= 100) {
        text = std::string(englishOnes[number / 100]) + " hundred";
        number %= 100;
        if (number == 0)
            return text;
        text += ' ';
    }
    if (number < 20)
        return text + std::string(englishOnes[number]);
    text += englishTens[number / 10];
    if (number % 10 != 0)
        text += '-' + std::string(englishOnes[number % 10]);
    return text;
}

std::string englishCardinal(int number) {
    if (number == 0)
        return "zero";
    std::string text;
    static constexpr std::pair<int, std::string_view> scales[] = {{1000000, " million"}, {1000, " thousand"}};
    for (const auto& [scale, name] : scales) {
        if (number >= scale) {
            text += englishBelowThousand(number / scale) + std::string(name);
            number %= scale;
            if (number > 0)
                text += ' ';
        }
    }
    return number > 0 ? text + englishBelowThousand(number) : text;
}

std::string englishOrdinal(int number) {
    std::string text = englishCardinal(number);
    const std::size_t lastWord = text.find_last_of(" -") + 1;
    static constexpr std::pair<std::string_view, std::string_view> irregular[] = {
        {"one", "first"},    {"two", "second"}, {"three", "third"},    {"five", "fifth"},
        {"eight", "eighth"}, {"nine", "ninth"}, {"twelve", "twelfth"},
    };
    const std::string_view word = std::string_view(text).substr(lastWord);
    for (const auto& [cardinal, ordinal] : irregular) {
        if (word == cardinal)
            return text.substr(0, lastWord) + std::string(ordinal);
    }
    if (word.ends_with('y'))
        return text.substr(0, text.size() - 1) + "ieth";
    return text + "th";
}

/// The word processor writes the text of an English document with the first letter a capital.
std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string ordinalSuffixed(int number) {
    const int lastTwo = number % 100;
    const int last = number % 10;
    const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                         : last == 1                      ? "st"
                         : last == 2                      ? "nd"
                         : last == 3                      ? "rd"
                                                          : "th";
    return std::to_string(number) + suffix;
}

/// Ideographic counting: digits, and the signs of ten, hundred, thousand and ten thousand between them.
struct Counting {
    std::string_view digits;
    /// Ten, hundred, thousand, ten thousand.
    std::string_view units;
    /// Before ten, hundred and thousand: "十" for 10, or "一十".
    bool keepsOne = false;
    /// Keeps a gap of zeros inside the number, as "一百零一"; empty where none is written.
    std::string_view zero;
    /// Only ten has no one before it, as "十一" but "一百".
    bool dropsOneOnlyBeforeTen = false;
};

std::string counted(int number, const Counting& counting) {
    const std::vector<std::string_view> digits = charactersOf(counting.digits);
    const std::vector<std::string_view> units = charactersOf(counting.units);
    if (number <= 0)
        return digitByDigit(std::max(number, 0), counting.digits.empty() ? "0123456789" : counting.digits);
    if (number >= 100000)
        return std::to_string(number);
    std::string text;
    bool gap = false;
    for (int place = 4; place >= 0; --place) {
        int scale = 1;
        for (int i = 0; i < place; ++i)
            scale *= 10;
        const int digit = number / scale % 10;
        if (digit == 0) {
            gap = !text.empty();
            continue;
        }
        if (gap && !counting.zero.empty())
            text += counting.zero;
        gap = false;
        const bool dropsOne = !counting.keepsOne && digit == 1 && place > 0 &&
                              (counting.dropsOneOnlyBeforeTen ? place == 1 && text.empty() : place < 4);
        if (!dropsOne)
            text += digits[static_cast<std::size_t>(digit)];
        if (place > 0)
            text += units[static_cast<std::size_t>(place - 1)];
    }
    return text;
}

std::string hebrewNumeral(int number) {
    if (number <= 0 || number >= 1000)
        return std::to_string(number);
    static constexpr std::string_view hundreds[] = {"", "ק", "ר", "ש", "ת", "תק", "תר", "תש", "תת", "תתק"};
    static constexpr std::string_view tens[] = {"", "י", "כ", "ל", "מ", "נ", "ס", "ע", "פ", "צ"};
    static constexpr std::string_view ones[] = {"", "א", "ב", "ג", "ד", "ה", "ו", "ז", "ח", "ט"};
    std::string text(hundreds[number / 100]);
    const int rest = number % 100;
    // Fifteen and sixteen are not written as letters of the divine name.
    if (rest == 15 || rest == 16)
        return text + "ט" + std::string(ones[rest - 9]);
    return text + std::string(tens[rest / 10]) + std::string(ones[rest % 10]);
}

std::string thaiCounted(int number) {
    static constexpr std::string_view digits[] = {"", "หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด", "แปด", "เก้า"};
    if (number <= 0 || number >= 1000)
        return std::to_string(number);
    std::string text;
    if (number >= 100)
        text += std::string(digits[number / 100]) + "ร้อย";
    const int tens = number / 10 % 10;
    const int ones = number % 10;
    if (tens == 1)
        text += "สิบ";
    else if (tens == 2)
        text += "ยี่สิบ";
    else if (tens > 2)
        text += std::string(digits[tens]) + "สิบ";
    if (ones == 1 && number > 10)
        text += "เอ็ด";
    else
        text += digits[ones];
    return text;
}

std::string vietnameseCounted(int number) {
    static constexpr std::string_view digits[] = {"", "một", "hai", "ba", "bốn", "năm", "sáu", "bảy", "tám", "chín"};
    if (number <= 0 || number >= 100)
        return std::to_string(number);
    const int tens = number / 10;
    const int ones = number % 10;
    if (tens == 0)
        return std::string(digits[ones]);
    std::string text = tens == 1 ? "mười" : std::string(digits[tens]) + " mươi";
    if (ones == 0)
        return text;
    const std::string_view last = ones == 5               ? "lăm"
                                  : ones == 1 && tens > 1 ? "mốt"
                                  : ones == 4 && tens > 1 ? "tư"
                                                          : digits[ones];
    return text + ' ' + std::string(last);
}

std::string koreanNative(int number) {
    static constexpr std::string_view ones[] = {"", "하나", "둘", "셋", "넷", "다섯", "여섯", "일곱", "여덟", "아홉"};
    static constexpr std::string_view tens[] = {"", "열", "스물", "서른", "마흔", "쉰", "예순", "일흔", "여든", "아흔"};
    if (number <= 0 || number >= 100)
        return std::to_string(number);
    return std::string(tens[number / 10]) + std::string(ones[number % 10]);
}

std::string hindiCounted(int number) {
    static constexpr std::string_view words[] = {"", "एक", "दो", "तीन", "चार", "पाँच", "छह", "सात", "आठ", "नौ", "दस"};
    if (number <= 0 || number > 10)
        return digitByDigit(std::max(number, 0), "०१२३४५६७८९");
    return std::string(words[number]);
}

/// Characters from a table, one for each number from 1; decimal past its end.
std::string fromTable(int number, std::string_view table) {
    const std::vector<std::string_view> characters = charactersOf(table);
    if (number < 1 || static_cast<std::size_t>(number) > characters.size())
        return std::to_string(number);
    return std::string(characters[static_cast<std::size_t>(number - 1)]);
}

std::string enclosed(int number, char32_t first, int count) {
    if (number < 1 || number > count)
        return std::to_string(number);
    std::string text;
    appendUtf8(text, first + static_cast<char32_t>(number - 1));
    return text;
}

std::string enclosedCircle(int number) {
    std::string text;
    if (number >= 1 && number <= 20)
        appendUtf8(text, U'\u2460' + static_cast<char32_t>(number - 1));
    else if (number >= 21 && number <= 35)
        appendUtf8(text, U'\u3251' + static_cast<char32_t>(number - 21));
    else if (number >= 36 && number <= 50)
        appendUtf8(text, U'\u32B1' + static_cast<char32_t>(number - 36));
    else
        return std::to_string(number);
    return text;
}

std::string fullWidth(int number) {
    return digitByDigit(number, "０１２３４５６７８９");
}

std::string hexadecimal(int number) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned value = static_cast<unsigned>(number); text.empty() || value > 0; value /= 16)
        text.insert(text.begin(), digits[value % 16]);
    return text;
}

/// The word processor offers padding to five digits, which holds its largest number. A pattern may ask for more, but
/// not for more than a number could use, so that no pattern makes a number outgrow the document.
constexpr std::size_t widestPadding = 16;

/// A custom format shows its first number, such as "001" or "0001"; only padded decimals are known.
std::string customFormatted(int number, std::string_view pattern) {
    const std::size_t comma = pattern.find(',');
    const std::string_view first = pattern.substr(0, comma);
    std::string text = std::to_string(number);
    const std::size_t width = std::min(first.size(), widestPadding);
    if (!first.empty() && std::ranges::all_of(first, [](char c) { return c >= '0' && c <= '9'; }) &&
        text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

using Formatter = std::string (*)(int);

struct NumberFormat {
    std::string_view name;
    Formatter format;
};

const Counting chineseCounting{"〇一二三四五六七八九", "十百千万", false, "零", true};
const Counting japaneseLegal{"〇壱弐参四伍六七八九", "拾百阡萬", true};
const Counting chineseLegalSimplified{"零壹贰叁肆伍陆柒捌玖", "拾佰仟万", true, "零"};
const Counting ideographLegalTraditional{"零壹貳參肆伍陸柒捌玖", "拾佰仟萬", true, "零"};
const Counting koreanCounting{"영일이삼사오육칠팔구", "십백천만"};

constexpr std::string_view latinUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view latinLower = "abcdefghijklmnopqrstuvwxyz";

constexpr NumberFormat numberFormats[] = {
    {"aiueo", [](int n) { return repeatedLetter(n, "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ"); }},
    {"aiueoFullWidth",
     [](int n) {
         return repeatedLetter(
             n, "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン");
     }},
    {"arabicAbjad", [](int n) { return repeatedLetter(n, "ابجدهوزحطيكلمنسعفصقرشتثخذضظغ"); }},
    {"arabicAlpha", [](int n) { return repeatedLetter(n, "أبتثجحخدذرزسشصضطظعغفقكلمنهوي"); }},
    {"bahtText", [](int n) { return thaiCounted(n) + "บาทถ้วน"; }},
    {"bullet", [](int n) { return std::to_string(n); }},
    {"cardinalText", [](int n) { return capitalised(englishCardinal(n)); }},
    {"chicago",
     [](int n) {
         static constexpr std::string_view marks[] = {"*", "†", "‡", "§"};
         return repeatedLetter(n, Symbols(marks));
     }},
    {"chineseCounting", [](int n) { return counted(n, chineseCounting); }},
    {"chineseCountingThousand", [](int n) { return counted(n, chineseCounting); }},
    {"chineseLegalSimplified", [](int n) { return counted(n, chineseLegalSimplified); }},
    {"chosung", [](int n) { return cycled(n, "ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ"); }},
    {"decimal", [](int n) { return std::to_string(n); }},
    {"decimalEnclosedCircle", enclosedCircle},
    {"decimalEnclosedCircleChinese", enclosedCircle},
    {"decimalEnclosedFullstop", [](int n) { return enclosed(n, U'\u2488', 20); }},
    {"decimalEnclosedParen", [](int n) { return enclosed(n, U'\u2474', 20); }},
    {"decimalFullWidth", fullWidth},
    {"decimalFullWidth2", fullWidth},
    {"decimalHalfWidth", [](int n) { return std::to_string(n); }},
    {"decimalZero", [](int n) { return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n); }},
    {"dollarText", [](int n) { return capitalised(englishCardinal(n)) + " and 00/100"; }},
    {"ganada", [](int n) { return cycled(n, "가나다라마바사아자차카타파하"); }},
    {"hebrew1", hebrewNumeral},
    {"hebrew2", [](int n) { return repeatedLetter(n, "אבגדהוזחטיכלמנסעפצקרשת"); }},
    {"hex", hexadecimal},
    // The word processor shows consonants for the one and vowels for the other.
    {"hindiConsonants", [](int n) { return repeatedLetter(n, "अआइईउऊऋऌएऐओऔ"); }},
    {"hindiCounting", hindiCounted},
    {"hindiNumbers", [](int n) { return digitByDigit(n, "०१२३४५६७८९"); }},
    {"hindiVowels", [](int n) { return repeatedLetter(n, "कखगघङचछजझञटठडढणतथदधनपफबभमयरलवशषसह"); }},
    {"ideographDigital", [](int n) { return digitByDigit(n, "〇一二三四五六七八九"); }},
    {"ideographEnclosedCircle", [](int n) { return enclosed(n, U'\u3280', 10); }},
    {"ideographLegalTraditional", [](int n) { return counted(n, ideographLegalTraditional); }},
    {"ideographTraditional", [](int n) { return fromTable(n, "甲乙丙丁戊己庚辛壬癸"); }},
    {"ideographZodiac", [](int n) { return fromTable(n, "子丑寅卯辰巳午未申酉戌亥"); }},
    {"ideographZodiacTraditional",
     [](int n) {
         if (n < 1 || n > 60)
             return std::to_string(n);
         const std::vector<std::string_view> stems = charactersOf("甲乙丙丁戊己庚辛壬癸");
         const std::vector<std::string_view> branches = charactersOf("子丑寅卯辰巳午未申酉戌亥");
         return std::string(stems[static_cast<std::size_t>((n - 1) % 10)]) +
                std::string(branches[static_cast<std::size_t>((n - 1) % 12)]);
     }},
    {"iroha", [](int n) { return repeatedLetter(n, "ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳヰﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼヱﾋﾓｾｽ"); }},
    {"irohaFullWidth",
     [](int n) {
         return repeatedLetter(
             n, "イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセス");
     }},
    {"japaneseCounting", [](int n) { return counted(n, chineseCounting); }},
    {"japaneseDigitalTenThousand", [](int n) { return digitByDigit(n, "〇一二三四五六七八九"); }},
    {"japaneseLegal", [](int n) { return counted(n, japaneseLegal); }},
    {"koreanCounting", [](int n) { return counted(n, koreanCounting); }},
    {"koreanDigital", [](int n) { return digitByDigit(n, "영일이삼사오육칠팔구"); }},
    {"koreanDigital2", [](int n) { return digitByDigit(n, "零一二三四五六七八九"); }},
    {"koreanLegal", [](int n) { return n < 100 ? koreanNative(n) : counted(n, koreanCounting); }},
    {"lowerLetter", [](int n) { return repeatedLetter(n, latinLower); }},
    {"lowerRoman", [](int n) { return roman(n, false); }},
    {"none", [](int) { return std::string(); }},
    {"numberInDash", [](int n) { return "- " + std::to_string(n) + " -"; }},
    {"ordinal", ordinalSuffixed},
    {"ordinalText", [](int n) { return capitalised(englishOrdinal(n)); }},
    {"russianLower", [](int n) { return repeatedLetter(n, "абвгдежзиклмнопрстуфхцчшщэюя"); }},
    {"russianUpper", [](int n) { return repeatedLetter(n, "АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЭЮЯ"); }},
    {"taiwaneseCounting", [](int n) { return counted(n, chineseCounting); }},
    {"taiwaneseCountingThousand", [](int n) { return counted(n, chineseCounting); }},
    {"taiwaneseDigital", [](int n) { return digitByDigit(n, "〇一二三四五六七八九"); }},
    {"thaiCounting", thaiCounted},
    {"thaiLetters", [](int n) { return repeatedLetter(n, "กขคงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรลวศษสหฬอฮ"); }},
    {"thaiNumbers", [](int n) { return digitByDigit(n, "๐๑๒๓๔๕๖๗๘๙"); }},
    {"upperLetter", [](int n) { return repeatedLetter(n, latinUpper); }},
    {"upperRoman", [](int n) { return roman(n, true); }},
    {"vietnameseCounting", vietnameseCounted},
};

const NumberFormat* findFormat(std::string_view name) {
    const auto* found = std::ranges::find(numberFormats, name, &NumberFormat::name);
    return found == std::end(numberFormats) ? nullptr : found;
}

/// The characters of the Symbol font from code 0x20, where the font follows its own encoding.
constexpr std::string_view symbolFont[] = {
    " ", "!",  "∀", "#", "∃", "%", "&", "∋", "(", ")", "∗", "+", ",", "−", ".", "/", //
    "0", "1",  "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?", //
    "≅", "Α",  "Β", "Χ", "Δ", "Ε", "Φ", "Γ", "Η", "Ι", "ϑ", "Κ", "Λ", "Μ", "Ν", "Ο", //
    "Π", "Θ",  "Ρ", "Σ", "Τ", "Υ", "ς", "Ω", "Ξ", "Ψ", "Ζ", "[", "∴", "]", "⊥", "_", //
    "‾", "α",  "β", "χ", "δ", "ε", "φ", "γ", "η", "ι", "ϕ", "κ", "λ", "μ", "ν", "ο", //
    "π", "θ",  "ρ", "σ", "τ", "υ", "ϖ", "ω", "ξ", "ψ", "ζ", "{", "|", "}", "∼", "",  //
    "",  "",   "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  //
    "",  "",   "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  //
    "€", "ϒ",  "′", "≤", "⁄", "∞", "ƒ", "♣", "♦", "♥", "♠", "↔", "←", "↑", "→", "↓", //
    "°", "±",  "″", "≥", "×", "∝", "∂", "•", "÷", "≠", "≡", "≈", "…", "⏐", "⎯", "↵", //
    "ℵ", "ℑ",  "ℜ", "℘", "⊗", "⊕", "∅", "∩", "∪", "⊃", "⊇", "⊄", "⊂", "⊆", "∈", "∉", //
    "∠", "∇",  "®", "©", "™", "∏", "√", "⋅", "¬", "∧", "∨", "⇔", "⇐", "⇑", "⇒", "⇓", //
    "◊", "〈", "®", "©", "™", "∑", "⎛", "⎜", "⎝", "⎡", "⎢", "⎣", "⎧", "⎨", "⎩", "⎪", //
    "",  "〉", "∫", "⌠", "⎮", "⌡", "⎞", "⎟", "⎠", "⎤", "⎥", "⎦", "⎫", "⎬", "⎭", "",  //
};

/// The characters of the Wingdings font from code 0x20. Those without a character of their own are empty.
constexpr std::string_view wingdingsFont[] = {
    " ",    "✏",    "✂",    "✁",    "👓",    "🕭", "🕮", "🕯",
    "🕿", "✆",    "🖂", "🖃", "📪",    "📫",    "📬",    "📭", //
    "📁",    "📂",    "📄",    "🗏", "🗐", "🗄", "⌛",    "🖮",
    "🖰", "🖲", "🖳", "🖴", "🖫", "🖬", "✇",    "✍", //
    "🖎", "✌",    "👌",    "👍",    "👎",    "☜",    "☞",    "☝",
    "☟",    "✋",    "☺",    "😐",    "☹",    "💣",    "☠",    "🏳", //
    "🏱", "✈",    "☼",    "💧",    "❄",    "🕆", "✞",    "🕈",
    "✠",    "✡",    "☪",    "☯",    "ॐ",    "☸",    "♈",    "♉", //
    "♊",    "♋",    "♌",    "♍",    "♎",    "♏",    "♐",    "♑",
    "♒",    "♓",    "🙰", "🙵", "●",    "🔾", "■",    "□", //
    "🞐", "❑",    "❒",    "⬧",    "⧫",    "◆",    "❖",    "⬥",
    "⌧",    "⮹",  "⌘",    "🏵", "🏶", "🙶", "🙷", "", //
    "⓪",    "①",    "②",    "③",    "④",    "⑤",    "⑥",    "⑦",
    "⑧",    "⑨",    "⑩",    "⓿",    "❶",    "❷",    "❸",    "❹", //
    "❺",    "❻",    "❼",    "❽",    "❾",    "❿",    "🙢", "🙠",
    "🙡", "🙣", "🙞", "🙜", "🙝", "🙟", "·",    "•", //
    "▪",    "⚪",    "🞆", "🞈", "◉",    "◎",    "🔿", "▪",
    "◻",    "🟂", "✦",    "★",    "✶",    "✴",    "✹",    "✵", //
    "⯐",  "⌖",    "⟡",    "⌑",    "⯑",  "✪",    "✰",    "🕐",
    "🕑",    "🕒",    "🕓",    "🕔",    "🕕",    "🕖",    "🕗",    "🕘", //
    "🕙",    "🕚",    "🕛",    "⮰",  "⮱",  "⮲",  "⮳",  "⮴",
    "⮵",  "⮶",  "⮷",  "🙪", "🙫", "🙕", "🙔", "🙗", //
    "🙖", "🙐", "🙑", "🙒", "🙓", "⌫",    "⌦",    "⮘",
    "⮚",  "⮙",  "⮛",  "⮈",  "⮊",  "⮉",  "⮋",  "🡨", //
    "🡪", "🡩", "🡫", "🡬", "🡭", "🡯", "🡮", "🡸",
    "🡺", "🡹", "🡻", "🡼", "🡽", "🡿", "🡾", "⇦", //
    "⇨",    "⇧",    "⇩",    "⬄",    "⇳",    "⬀",    "⬁",    "⬃",
    "⬂",    "▭",    "▫",    "✗",    "✓",    "☒",    "☑",    "⊞", //
};

static_assert(std::size(symbolFont) == 0x100 - 0x20 && std::size(wingdingsFont) == 0x100 - 0x20);

} // namespace

bool isKnownNumberFormat(std::string_view format) {
    return format == "custom" || findFormat(format) != nullptr;
}

std::string formatListNumber(std::string_view format, int number, std::string_view custom) {
    if (format == "custom")
        return customFormatted(number, custom);
    // The word processor counts no further than this, and letters and numerals past it would grow without bound.
    constexpr int largest = 32767;
    if ((number < 1 || number > largest) && !isOneOf(format, {"decimal", "decimalZero", "none"}))
        return std::to_string(number);
    const NumberFormat* found = findFormat(format);
    return found ? found->format(number) : std::to_string(number);
}

std::string symbolCharacter(std::string_view font, char32_t code) {
    const std::string lowerFont = toLower(font);
    const bool inPrivateRange = code >= 0xF000 && code <= 0xF0FF;
    const char32_t own = inPrivateRange ? code - 0xF000 : code;
    std::string text;
    if (own > 0xFF) {
        if (code > maximumCodePoint || (code >= firstSurrogate && code <= lastSurrogate)) {
            ustLog(LogLevel::Error, "symbolCharacter", "A symbol names no character: %X", static_cast<unsigned>(code));
            return text;
        }
        appendUtf8(text, code);
        return text;
    }
    if (own < 0x20)
        return text;
    const std::size_t index = own - 0x20;
    if (lowerFont == "symbol")
        return std::string(symbolFont[index]);
    if (lowerFont == "wingdings")
        return std::string(wingdingsFont[index]);
    // The other picture fonts draw what no table here knows; a text font draws the character of its code.
    if (lowerFont.starts_with("wingdings") || lowerFont.starts_with("webdings"))
        return text;
    appendUtf8(text, own);
    return text;
}

bool isSymbolFont(std::string_view font) {
    const std::string lowerFont = toLower(font);
    return lowerFont == "symbol" || lowerFont == "wingdings";
}

std::string inSymbolFont(std::string_view font, std::string_view text) {
    if (!isSymbolFont(font))
        return std::string(text);
    std::string shown;
    for (const std::string_view character : charactersOf(text)) {
        // Decoded here, since only one- to three-byte characters can stand for a symbol; any other is itself.
        if (character.size() > 3) {
            shown += character;
            continue;
        }
        char32_t code = 0;
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
        if (character.size() == 1)
            code = byte(0);
        else if (character.size() == 2)
            code = (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
        else if (character.size() == 3)
            code = (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
        const bool ownCode = code < 0x100 || (code >= 0xF000 && code <= 0xF0FF);
        shown += ownCode ? symbolCharacter(font, code) : std::string(character);
    }
    return shown;
}

} // namespace ust
