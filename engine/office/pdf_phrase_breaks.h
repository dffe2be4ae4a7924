/// How a page's producer broke its lines of Thai, Lao, Khmer or Myanmar: between any two words, as a dictionary finds
/// them, or only at the spaces that part their phrases, as a producer without such a dictionary does; and its lines of
/// Korean: between any two syllables, or only at its spaces. Any thread may call it.
#pragma once

#include "office/pdf_page.h"

namespace ust {

/// How many characters to a point of its length a line that its producer broke where it was full holds at least, as a
/// part of those of the lines around it: justification spreads a line of one phrase that fits it further apart.
constexpr double fullLineDensity = 0.8;

/// Whether the page's boxes, in reading order in the page's own frame, show lines of such scripts broken only at their
/// spaces: a line that ends short of its margin by room that would have held the next line's first word, though not
/// its whole first phrase, where nothing else sets that line off, ends no paragraph where a dictionary breaks them.
/// Most of a ragged page's lines ending so tell, or two that end within a sentence of a script that marks its
/// sentences' ends, or two lines whose gaps justification widened by more than that word.
bool breaksPhrasesOnlyAtSpaces(std::span<const PdfBox> boxes);

/// Whether they show lines of Korean broken only at its spaces, where a producer may break them between any two
/// syllables: a line of Hangul that the next goes on under left room for that line's first syllable and a space, at
/// its end or in the gaps that justification widened, though it ends no sentence. Marks each line of Hangul that left
/// room at its end for the next line's first syllable as ending at a space.
bool breaksHangulOnlyAtSpaces(std::span<PdfBox> boxes);

/// Marks each line of Thai, Lao, Khmer or Myanmar that left room, at its end or in the gaps that justification widened,
/// for the whole first phrase of the line under it, which goes on with it, as ending at a space.
void markPhraseEndsAtSpaces(std::span<PdfBox> boxes);

} // namespace ust
