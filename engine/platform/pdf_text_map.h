/// Which codes of a font of one byte a code a PDF file's text map (its ToUnicode CMap) gives text to. Any thread.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

namespace ust::platform {

/// Set for each code from 0 to 255 that a character or a range of the map gives text. A map that names another to
/// build on, or that cannot be read, is taken to give every code text, as nothing can be told of its gaps.
std::bitset<256> codesWithText(std::string_view map);

/// The letters that a glyph's name tells, by the conventions of Adobe's glyph list: "uni" with groups of four
/// hexadecimal digits, "u" with four to six, the names of the Latin ligatures ("fi", "f_f_i"), a letter of ASCII as
/// itself, and names of letters joined by '_'; a suffix after '.' names a form of the same letters. Empty where the
/// name tells none, or where a part does not.
std::u32string lettersOfGlyphName(std::string_view name);

/// The text of a glyph of a font that TeX draws from bitmaps in its T1 encoding, whose glyphs are named by their code,
/// at a code where a reader of names or codes would not read it: below the space, where the encoding puts quotes,
/// dashes, dotless i and j and the ligatures, and from 128, where it puts its accented letters. Empty for the accents
/// alone, the codes of no text and those of ASCII.
std::u32string textOfTexBitmapSlot(unsigned code);

/// The text of a glyph of TeX's font of big symbols by its name, in Computer Modern's or Latin Modern's font of them,
/// whose names tell no letters: a delimiter of any of its sizes ("parenleftBig") reads as the delimiter, an operator
/// in a line of text or displayed ("summationdisplay") as the operator. Of the pieces
/// that TeX stacks into a bracket taller than those, the top one reads as the bracket, the bottom of a radical as its
/// sign, and the rest as nothing: empty. None where the name is not one of these glyphs.
std::optional<std::u32string_view> textOfTexBigSymbol(std::string_view name);

/// The text of a glyph of TeX's fonts of mathematics (its math italic, its symbols and the two fonts of further
/// symbols) by its name, where the name is none of Adobe's glyph list or names a form that the list reads as a
/// character of private use: "rho1" reads as ϱ, "pi1" as ϖ, "epsilon1" as ϵ, "floorleft" as ⌊, "oneoldstyle" as 1.
/// None for other names, among them the glyph list's own.
std::optional<std::u32string_view> textOfTexMathGlyph(std::string_view name);

} // namespace ust::platform
