/// Bars drawn over letters, read with them. A formula sets a bar over a letter or a run of them, as a set's closure or
/// a segment is written, as a rule drawn just above them that the file gives no text for: the bar reads as a combining
/// overline after each character under it, as Unicode writes a letter with a bar over it. Used on the thread that
/// reads the file.
#pragma once

#include "platform/pdf_file.h"

#include <span>
#include <vector>

namespace ust {

/// Puts a combining overline after each character drawn under one of the rules: a rule that stands just above the ink
/// of the characters of one line and spans them end to end, no wider apart than a formula's signs, as a formula sets a
/// bar over what it takes. A rule with characters set centred over it within its ends is a fraction's bar, and one
/// that goes on from the top of a radical sign is the bar of a root: neither is an overline, nor is a rule that reaches
/// well past the characters under it, as a table's rule does, one that an upright rule meets, as a frame's side meets
/// its top, one over a line of text's words, as a running head's, nor one drawn under the characters above it, as a
/// word is underlined. `rules` are level and upright ones; `inkOfTextless` is where the ink of the glyphs of no text
/// reaches, as of the pieces of a tall radical sign. The words are those of a page in the order of drawing. Each rule
/// looks at the characters of the lines just over and under it alone, found among them sorted.
void readOverlines(std::vector<platform::PdfWord>& words, std::span<const platform::PdfRect> rules,
                   std::span<const platform::PdfRect> inkOfTextless);

/// Reads a fraction set in a line of text as a listener hears it, "(a′z+b′)/(c′z+d′)": a level rule with characters
/// centred over it, on their baselines just over it, and under it, hanging just under it, both within its ends, which
/// those of the wider of the two meet or fall short of, set in smaller print than a character of text that stands level
/// with it close beside it. The numerator, then a slash, then the denominator, each in brackets but for a term of
/// letters, digits and primes alone. A fraction within either of its terms, as a displayed formula sets fractions in
/// its own size, reads as drawn. The words are those of a page in the order of drawing; `spaces` are where the file
/// draws its spaces, whose width on the line of text each word of a term is given as `spaceOfText`.
void readFractionsInText(std::vector<platform::PdfWord>& words, std::span<const platform::PdfRect> rules,
                         std::span<const platform::PdfRect> spaces);

} // namespace ust
