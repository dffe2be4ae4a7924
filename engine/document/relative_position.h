/// Places as fractions of a book: by time where the whole book is narrated, and by events otherwise.
#pragma once

#include "document/document_position.h"

namespace ust {

double relativePositionOf(const DocumentPosition& position);
/// By event index where the position stands on a paragraph, also in a narrated book, as then no two paragraphs share
/// one; else where the position is.
double relativeParagraphPositionOf(const DocumentPosition& position);

/// Where the book is read by words this is the very word that the fraction was taken from.
DocumentPosition positionAt(const DocumentPtr& document, double relativePosition);

/// The start of an event, on the book's own scale.
double relativePositionOf(const Document& document, const Event& event);

/// The text or clip with this number, as stored files name it; null when the section has none.
Event* eventByIndex(const Document& document, const Section& section, std::uint32_t index);

} // namespace ust
