/// Where a step through a book's text leads. Each takes a text position, and gives no place at an end of the book.
#pragma once

#include "document/document_position.h"
#include "document/text_renderer.h"

#include <span>
#include <vector>

namespace ust {

enum class Direction { Backward = -1, Forward = 1 };

/// The neighbouring text that has words of its own, at its first word, found through the book's index of them.
DocumentPosition textStep(const DocumentPosition& from, Direction direction);

/// The neighbouring word, sentence or paragraph within the same text, or no place.
DocumentPosition fragmentStepWithin(const DocumentPosition& from, TextFragment::Types type, Direction direction);

/// The neighbouring word, sentence or paragraph. Backwards, a word or sentence step enters the previous text at its
/// last word or sentence, and a paragraph step at its start.
DocumentPosition fragmentStep(const DocumentPosition& from, TextFragment::Types type, Direction direction);

/// An inline element of the book, as a phrase spoken in another way, a stressed word or a link, is a text of its own
/// within its sentence. Where a text ends without the mark that ends a sentence, the sentence goes on at the start of
/// the inline text after it in the same file. The piece that the sentence goes on in, or null.
TextFragment* sentenceGoesOnIn(const TextFragment& sentence);
/// The piece that the sentence goes on from, or null where the sentence starts there.
TextFragment* sentenceGoesOnFrom(const TextFragment& sentence);
/// All the pieces of the sentence that this one is a piece of, in reading order.
std::vector<const TextFragment*> wholeSentence(const TextFragment& sentence);
/// The words of pieces of a sentence as they are read together: the texts lose the spaces at their edges, and a space
/// stands between two pieces where the book wrote white space between their texts, unless a mark follows.
std::string wordsOfPieces(std::span<const TextFragment* const> pieces);
/// Whether the book wrote white space between two texts, one after the other in a line, as the page shows it, unless
/// the second begins with a mark that closes what came before.
bool spaceBetween(const Text& before, const Text& after);
/// Whether a piece of a sentence, its edges trimmed, follows the piece before without a space: it begins with a mark
/// that closes what came before.
bool goesOnWithoutSpace(std::string_view piece);

/// The neighbouring whole sentence, which starts at its first piece.
DocumentPosition wholeSentenceStep(const DocumentPosition& from, Direction direction);

/// As many words on or back as are read in that time, or as many as are left, in which case `ranOut` is set.
DocumentPosition timeStep(const DocumentPosition& from, double seconds, bool* ranOut = nullptr);

/// The first text of the next page that the renderer shows, or the last sentence of the previous one.
DocumentPosition contentDocumentStep(const DocumentPosition& from, const TextRenderer& renderer, Direction direction);

} // namespace ust
