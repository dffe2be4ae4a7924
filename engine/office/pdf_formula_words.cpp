#include "office/pdf_formula_words.h"

#include "office/pdf_limits.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace ust {
namespace {

/// The letters and digits that Unicode gives to mathematics alone, as its italic letters.
bool isMathematicalAlphanumeric(UChar32 code) {
    return code >= 0x1D400 && code <= 0x1D7FF;
}

/// Whether the character is a letter of ASCII, as each letter of a function's name is.
bool isAsciiLetter(UChar32 code) {
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}

/// The names of the functions that a formula sets upright in the letters of the text, as TeX sets "sin" and "lim", and
/// so draws in the text's font: in the order of their bytes, as the first word of most lines is looked up among those
/// that begin with its letter.
constexpr std::array<std::string_view, 34> functionNames{
    "Pr",  "arccos", "arcsin", "arctan",  "arg", "cos",    "cosh", "cot", "coth", "csc",    "deg",    "det",
    "dim", "exp",    "gcd",    "hom",     "inf", "injlim", "ker",  "lg",  "lim",  "liminf", "limsup", "ln",
    "log", "max",    "min",    "projlim", "sec", "sin",    "sinh", "sup", "tan",  "tanh"};
static_assert(std::ranges::is_sorted(functionNames));

/// Whether the letters are the name of such a function.
bool namesFunction(std::string_view letters) {
    if (letters.empty())
        return false;
    const auto begun = std::ranges::equal_range(functionNames, letters.front(), {},
                                                [](std::string_view name) { return name.front(); });
    return std::ranges::find(begun, letters) != begun.end();
}

/// Whether the word, up to its end or the next space, is of a formula alone, and whether it holds a sign that only a
/// formula holds. A letter of the text, or a mark but on a sign, ends the formula, but in a word that a font of
/// mathematics draws, and but the letters of a function's name that stand together.
struct FormulaWord {
    bool ofFormula = true;
    bool marked = false;
};

FormulaWord readWord(std::string_view text, std::int32_t& at, bool drawnAsMathematics) {
    FormulaWord word{true, drawnAsMathematics};
    const auto end = static_cast<std::int32_t>(text.size());
    // The letters of the text that the word holds, where they stand together, and whether anything else ends the
    // formula.
    std::string_view letters;
    std::int32_t lettersStart = -1;
    bool lettersApart = false;
    bool otherwiseEnded = false;
    bool afterSign = false;
    while (at < end && text[static_cast<std::size_t>(at)] != ' ') {
        const std::int32_t start = at;
        UChar32 code = 0;
        U8_NEXT(text.data(), at, end, code);
        const bool mathematical = isMathematicalAlphanumeric(code) || isBigOperator(static_cast<char32_t>(code));
        word.marked = word.marked || mathematical;
        const auto kind = U_GET_GC_MASK(code);
        // A mark on a sign is part of it, as the slash that strikes a relation no glyph holds struck through.
        const bool onSign = (kind & U_GC_M_MASK) != 0 && afterSign;
        const bool sign = (kind & (U_GC_SM_MASK | U_GC_ND_MASK | U_GC_P_MASK)) != 0 || onSign;
        afterSign = sign;
        if (drawnAsMathematics || mathematical || sign)
            continue;
        word.ofFormula = false;
        if (!isAsciiLetter(code)) {
            otherwiseEnded = true;
        } else if (lettersStart < 0) {
            lettersStart = start;
            letters = text.substr(static_cast<std::size_t>(start), 1);
        } else if (lettersStart + std::ssize(letters) == start) {
            letters = text.substr(static_cast<std::size_t>(lettersStart), letters.size() + 1);
        } else {
            lettersApart = true;
        }
    }
    if (!word.ofFormula && !otherwiseEnded && !lettersApart && namesFunction(letters))
        word.ofFormula = true;
    return word;
}

std::size_t wordsOfFormulaAtStart(std::string_view text, std::span<const PdfBox::Word> words) {
    std::size_t count = 0;
    bool marked = false;
    for (std::int32_t at = 0; at < static_cast<std::int32_t>(text.size()); ++at) {
        const bool drawnAsMathematics = count < words.size() && words[count].mathematical;
        const FormulaWord word = readWord(text, at, drawnAsMathematics);
        if (!word.ofFormula)
            break;
        marked = marked || word.marked;
        ++count;
    }
    return marked ? count : 0;
}

/// Whether the sign is a relation, an operator between two terms or an arrow, which Unicode gives as signs of
/// mathematics. An operator with limits, a root, and the signs that stand as a letter does (∂, ∇, ∞, ∅, ¬, ∀, ∃) are
/// none.
bool isRelationOrOperator(UChar32 code) {
    // Most characters of a page are of ASCII, where these are the signs of mathematics.
    if (code < 0x80)
        return isAsciiSignOfMathematics(static_cast<char32_t>(code));
    if ((U_GET_GC_MASK(code) & U_GC_SM_MASK) == 0 || isBigOperator(static_cast<char32_t>(code)))
        return false;
    constexpr std::u32string_view ordinary = U"\u2202\u2207\u221E\u2205\u00AC\u2200\u2203\u2204\u221A\u221B\u221C";
    return ordinary.find(static_cast<char32_t>(code)) == std::u32string_view::npos;
}

/// Whether a formula may break after the sign: a relation, an operator between two terms or an arrow, which Unicode
/// gives as signs of mathematics, or a colon, which a formula sets as a relation, as in "f : A → B". The others hold
/// to what follows them.
bool breaksAfter(UChar32 code) {
    return code == ':' || isRelationOrOperator(code);
}

} // namespace

std::size_t wordsOfFormulaBeforeBreak(const PdfBox& box, std::size_t formulaWords) {
    const std::size_t words = formulaWords;
    const std::string_view text = box.text;
    std::size_t word = 0;
    bool begun = false;
    // A relation that no glyph holds struck through is followed by its slash, a mark: it is still a relation.
    UChar32 sign = 0;
    for (std::int32_t at = 0; at < static_cast<std::int32_t>(text.size()) && word < words;) {
        UChar32 code = 0;
        U8_NEXT(text.data(), at, static_cast<std::int32_t>(text.size()), code);
        if (code == ' ') {
            ++word;
            continue;
        }
        if ((U_GET_GC_MASK(code) & U_GC_M_MASK) == 0)
            sign = code;
        const bool wordEnds = at == static_cast<std::int32_t>(text.size()) || text[static_cast<std::size_t>(at)] == ' ';
        if (begun && wordEnds && breaksAfter(sign))
            return word + 1;
        begun = true;
    }
    return words;
}

bool spacedInFormulaBeyondAscii(char32_t code) {
    return code == U'\u00B7' || isRelationOrOperator(static_cast<UChar32>(code));
}

bool isRelationSign(UChar32 code) {
    static constexpr std::u32string_view operators = U"+−±∓·×∗∘";
    return u_charType(code) == U_MATH_SYMBOL &&
           operators.find(static_cast<char32_t>(code)) == std::u32string_view::npos;
}

bool isRelationAlone(std::string_view text) {
    // Of ASCII, the signs of mathematics but the operator are relations, and most words begin with a letter.
    const char first = text.empty() ? '\0' : text.front();
    if (!text.empty() && static_cast<unsigned char>(first) < 0x80 &&
        (first == '+' || !isAsciiSignOfMathematics(static_cast<char32_t>(first))))
        return false;
    const std::size_t end = std::min(text.find(' '), text.size());
    std::int32_t at = 0;
    UChar32 code = 0;
    U8_NEXT(text.data(), at, static_cast<std::int32_t>(end), code);
    return end > 0 && static_cast<std::size_t>(at) == end && isRelationSign(code);
}

std::size_t wordsOfFormulaAtStart(std::string_view text) {
    return wordsOfFormulaAtStart(text, {});
}

std::size_t wordsOfFormulaAtStart(const PdfBox& box) {
    return wordsOfFormulaAtStart(box.text, box.words);
}

} // namespace ust
