/// Which elements of a book run on within the words and sentences around them.
#pragma once

#include "foundation/attribute_list.h"

#include <string_view>

namespace ust {

/// Whether the element keeps the words on its two sides apart, as a "p" or a "br" does, where an "em" runs on within
/// them. A note's number is a word of its own in every format: DTBook's noteref, EPUB's noteref by its type or role,
/// and a DAISY 2.02 link of the class "noteref".
bool separatesWords(std::string_view name, const XML::AttributeList& attributes);

/// Whether the element is shown within the line of the words around it: an inline element, and DTBook's note number,
/// which is a word of its own but stands in its sentence.
bool showsInItsLine(std::string_view name);

/// Whether the element's start or end sets the texts on its two sides in blocks of their own: one that is neither shown
/// in its line nor stands in a line as a picture, a formula, a control, a ruby's reading or DTBook's sentence does.
bool setsBlocksApart(std::string_view name);

/// EPUB's reference by its type or its role, and the class by which a DAISY 2.02 book marks its link to a note.
bool isNoteReference(const XML::AttributeList& attributes);

} // namespace ust
