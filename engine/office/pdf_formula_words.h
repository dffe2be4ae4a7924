/// The words of a formula in a PDF page's text, as its paragraphs are told apart: the reader takes a formula for one
/// word, up to the next word of the text, though the page sets its signs, scripts and limits apart. Any thread may
/// call it.
#pragma once

#include "office/pdf_page.h"

#include <unicode/umachine.h>

#include <string_view>

namespace ust {

/// How many of the text's first words, each a space after the one before it, are those of a formula that it begins
/// with: words of letters of the mathematical alphabets, operators with limits, digits, signs and punctuation, and the
/// names of functions that a formula sets upright in the text's letters, as "sin", up to the first word that holds
/// another letter of the text. None where they hold no such letter nor operator, as a number does.
std::size_t wordsOfFormulaAtStart(std::string_view text);
/// The same of a box's text, where a font of mathematics that draws a word tells it for a formula's, whatever letters
/// the file's text map gives for it, as TeX's give plain letters for its italic ones and "R" for an integral.
std::size_t wordsOfFormulaAtStart(const PdfBox& box);
/// How many of the first words of the formula that the box's text begins with, `formulaWords` of them as the above
/// gives, run up to the first place where a typesetter may break it across lines: after a relation or a binary
/// operator, as TeX breaks a formula in a line, but not after a sign that the formula begins with, which belongs to
/// what follows it. All of the formula's words where it holds no such place; none where the text begins with no
/// formula.
std::size_t wordsOfFormulaBeforeBreak(const PdfBox& box, std::size_t formulaWords);
/// Of ASCII, the signs of mathematics, which most lines of a page are asked for character by character.
constexpr bool isAsciiSignOfMathematics(char32_t code) {
    return code == '+' || code == '<' || code == '=' || code == '>' || code == '|' || code == '~';
}
bool spacedInFormulaBeyondAscii(char32_t code);
/// Whether a formula sets a space on both sides of the sign, where it stands between two terms: a relation, an
/// operator between two terms or an arrow, which Unicode gives as signs of mathematics, and the middle dot that
/// pdfTeX's text map gives for its product. TeX sets a thick space around a relation and a medium one around an
/// operator, narrower than the text's word space, but none in a limit or a script, nor after a sign that a term
/// begins with.
inline bool spacedInFormula(char32_t code) {
    return code < 0x80 ? isAsciiSignOfMathematics(code) : spacedInFormulaBeyondAscii(code);
}
/// Whether the sign is one of mathematics that a chain of equations steps by, as "=", "≤" or "⇒", and no operator.
bool isRelationSign(UChar32 code);
/// Whether the text begins with a relation alone, as "=" or "⇒", before a space.
bool isRelationAlone(std::string_view text);

} // namespace ust
