/// The notes that a chain of equations sets in small print over its relations, as "Def. 5.a" names over "=" what a
/// step follows from: read before the relation, as the step's first words. Any thread may call it.
#pragma once

#include "office/pdf_page.h"

#include <cstddef>

namespace ust {

/// How many words such a note holds at most.
constexpr std::size_t longestNoteOverRelation = 3;

/// Whether the run `note`, read before the run `step`, is a note over the relation that `step` begins with: a few
/// words set smaller than the step, centred over the relation, their foot close over the step's top or within the
/// step. Where the font's boxes reach no higher than its letters, TeX's note stands on a line of its own over a step
/// of letters alone, or beside the step's run over a taller step, too high for a run of its line.
bool isNoteOverRelation(const PdfBox& note, const PdfBox& step);

} // namespace ust
