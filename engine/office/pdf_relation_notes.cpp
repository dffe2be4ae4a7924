#include "office/pdf_relation_notes.h"

#include "office/pdf_formula_words.h"
#include "office/pdf_paragraphs.h"

#include <cmath>

namespace ust {
namespace {

/// As parts of the step's font size: how far the middle of a note stands off the middle of its relation at most, as
/// the file's numbers round them, and how far its foot stands above the step's top at most.
constexpr double centredNote = 0.2;
constexpr double noteAbove = 1;

} // namespace

bool isNoteOverRelation(const PdfBox& note, const PdfBox& step) {
    if (note.rotation != 0 || step.rotation != 0 || note.words.size() > longestNoteOverRelation || step.words.empty() ||
        !isRelationAlone(step.text) || note.fontSize > noteSize * step.fontSize)
        return false;
    const PdfBox::Word& relation = step.words.front();
    const double size = step.fontSize;
    const bool centred =
        std::abs((note.rect.left + note.rect.right) / 2 - (relation.left + relation.right) / 2) <= centredNote * size;
    return centred && note.rect.bottom >= step.rect.top - noteAbove * size;
}

} // namespace ust
