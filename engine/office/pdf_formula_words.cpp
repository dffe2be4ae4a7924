#include "office/pdf_formula_words.h"

#include "office/pdf_limits.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <span>

namespace ust {
namespace {

/// The letters and digits that Unicode gives to mathematics alone, as its italic letters.
bool isMathematicalAlphanumeric(UChar32 code) {
    return code >= 0x1D400 && code <= 0x1D7FF;
}

/// Whether the word, up to its end or the next space, is of a formula alone, and whether it holds a sign that only a
/// formula holds. A letter of the text, or a mark, ends the formula, but in a word that a font of mathematics draws.
struct FormulaWord {
    bool ofFormula = true;
    bool marked = false;
};

FormulaWord readWord(std::string_view text, std::int32_t& at, bool drawnAsMathematics) {
    FormulaWord word{true, drawnAsMathematics};
    const auto end = static_cast<std::int32_t>(text.size());
    while (at < end && text[static_cast<std::size_t>(at)] != ' ') {
        UChar32 code = 0;
        U8_NEXT(text.data(), at, end, code);
        const bool mathematical = isMathematicalAlphanumeric(code) || isBigOperator(static_cast<char32_t>(code));
        word.marked = word.marked || mathematical;
        const auto kind = U_GET_GC_MASK(code);
        const bool sign = (kind & (U_GC_SM_MASK | U_GC_ND_MASK | U_GC_P_MASK)) != 0;
        word.ofFormula = word.ofFormula && (drawnAsMathematics || mathematical || sign);
    }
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

} // namespace

std::size_t wordsOfFormulaAtStart(std::string_view text) {
    return wordsOfFormulaAtStart(text, {});
}

std::size_t wordsOfFormulaAtStart(const PdfBox& box) {
    return wordsOfFormulaAtStart(box.text, box.words);
}

} // namespace ust
