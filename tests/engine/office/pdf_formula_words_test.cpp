#include "office/pdf_formula_words.h"

#include <gmock/gmock.h>
#include <unicode/uchar.h>

#include <string>

namespace ust {
namespace {

/// A formula that begins a text is one word, its bounds, scripts and signs with it, up to the first word of the text's
/// own letters, but the name of a function that it sets upright in them; a number, a list's number or a word of letters
/// of any script begins none, nor does a word that only holds such a name.
TEST(FormulaWords, TakeAFormulaAtTheStartUpToTheTextsNextWord) {
    for (const auto& [text, words] : {
             std::pair{"∫ 1 ∞ 𝑥 −2 𝑑𝑥 = 1 is finite.", 8},
             {"1 𝑏−𝑎 ∫ 𝑎 𝑏 𝑓(𝑥) 𝑑𝑥, which a listener", 7},
             {"∏ 𝑗=1 𝑚 𝑎 𝑗 of the factors", 5},
             {"𝑛(𝑛+1) 2 , and", 3},
             {"∑", 1},
             {"𝑡 ↦ (cos 2𝜋𝑡, sin 2𝜋𝑡) for each 𝑡", 6},
             {"lim 𝑛→∞ 𝑎 𝑛 = 0 holds", 6},
             {"Pr(𝐴) = 1/2 holds", 3},
             {"arccos 𝑦 and", 2},
             {"limsup 𝑎 𝑛 and", 3},
             {"tanh 𝑥 → 1 as", 4},
             {"Pro 𝑥 here", 0},
             {"lime 𝑥 here", 0},
             {"Line 𝑥 here", 0},
             {"𝑥 cosine", 1},
             {"𝑥 co-s 𝑦", 1},
             {"sin embargo", 0},
             {"12 apples and 3 pears", 0},
             {"1. The first item", 0},
             {"the 𝑥 here", 0},
             {"xi and x 2", 0},
             {"பொருளாதார 𝑥", 0},
             {"מספר 𝑥 = 1", 0},
             {"", 0},
         })
        EXPECT_EQ(wordsOfFormulaAtStart(text), static_cast<std::size_t>(words)) << text;
}

/// A formula may break after a relation or an operator between terms, not after the sign it begins with: only its
/// words up to there must fit in a line's room.
TEST(FormulaWords, RunUpToTheFormulasFirstBreak) {
    for (const auto& [text, words] : {
             std::pair{"𝛾: [−𝜀, 𝜀] → 𝑆 is a curve", 1},
             {"𝛾 : [−𝜀, 𝜀] → 𝑆 is a curve", 2},
             {"𝑣 ∈ 𝑉 ∖ {0} is an eigenvector", 2},
             {"− 𝑥 + 1 = 0 holds", 3},
             {"−𝑥 = 1 holds", 2},
             {"𝑥 \u2AAF\u0338 1 holds", 2},
             {"∑ 𝑛 𝑎 𝑛 of the terms", 4},
             {"2 ∫ 𝑓 = 1 holds", 4},
             {"𝑛 ∞ = 1 holds", 3},
             {"the 𝑥 = 1 here", 0},
         }) {
        PdfBox box;
        box.text = text;
        EXPECT_EQ(wordsOfFormulaBeforeBreak(box, wordsOfFormulaAtStart(box)), static_cast<std::size_t>(words)) << text;
    }
}

/// The signs of ASCII are told without Unicode's tables, as most of a page's characters are of ASCII: each is the sign
/// of mathematics that Unicode makes it, spaced in a formula and, but for the operator, a relation alone; a letter
/// begins no relation.
TEST(FormulaWords, TellTheSignsOfAsciiAsUnicodeDoes) {
    for (char32_t code = 1; code < 0x80; ++code) {
        const bool sign = u_charType(static_cast<UChar32>(code)) == U_MATH_SYMBOL;
        const std::string alone(1, static_cast<char>(code));
        EXPECT_EQ(spacedInFormula(code), sign) << alone;
        EXPECT_EQ(isRelationAlone(alone), sign && code != '+') << alone;
        EXPECT_EQ(isRelationAlone(alone + "b"), false) << alone;
    }
    EXPECT_TRUE(spacedInFormula(U'·'));
    EXPECT_TRUE(isRelationAlone("≤ 1"));
    EXPECT_FALSE(isRelationAlone("+ 1"));
}

} // namespace
} // namespace ust
