/// The numbers of a Word document's lists as the word processor writes them, in each of its number formats, and the
/// characters of the symbol fonts that lists and symbols use.
#pragma once

#include <string>
#include <string_view>

namespace ust {

/// Whether the format is one that the word processor knows; any other is written as decimal numbers.
bool isKnownNumberFormat(std::string_view format);

/// The number in the format, such as "iv" for 4 in "lowerRoman" or "Fourth" in "ordinalText"; the text formats are
/// those of an English document. `custom` is the pattern of a custom format, such as "001".
std::string formatListNumber(std::string_view format, int number, std::string_view custom = {});

/// The Unicode character that a symbol font draws for a character code, which may be written as the code itself or in
/// the private-use range from U+F000 where the font's codes lie. A character of any other font is itself. Empty when
/// the symbol font has no such character.
std::string symbolCharacter(std::string_view font, char32_t code);

/// Whether a font draws other characters than those of its codes, for which inSymbolFont gives those it shows.
bool isSymbolFont(std::string_view font);
/// The text with each character drawn in the font read as the character that the font shows.
std::string inSymbolFont(std::string_view font, std::string_view text);

} // namespace ust
