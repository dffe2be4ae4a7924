/// Which elements of a book run on within the words and sentences around them.
#pragma once

#include "foundation/attribute_list.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace ust {

/// Whether the element keeps the words on its two sides apart, as a "p" or a "br" does, where an "em" runs on within
/// them. A note's number is a word of its own in every format: DTBook's noteref, EPUB's noteref by its type or role,
/// and a DAISY 2.02 link of the class "noteref".
bool separatesWords(std::string_view name, const XML::AttributeList& attributes);

/// Whether the element is shown within the line of the words around it: an inline element, and DTBook's note number,
/// which is a word of its own but stands in its sentence.
bool showsInItsLine(std::string_view name);

/// Whether the element's start or end sets the texts on its two sides in blocks of their own: one that is neither shown
/// in its line nor stands in a line as a formula, a control, a ruby's reading or DTBook's sentence does. A picture is
/// one: its description is words of its own, apart from those of the paragraph around it.
bool setsBlocksApart(std::string_view name);

/// HTML's lists and DTBook's, whose items a page shows and a screen reader counts.
bool isListElement(std::string_view name);

/// A list numbered by its items, as HTML's ol is and DTBook's list of the kind "ol".
bool isOrderedList(std::string_view name, const XML::AttributeList& attributes);

/// Text::orderedLists once a list opens inside so many others; lists past those that it holds are shown unordered.
constexpr std::uint16_t withListKind(std::uint16_t kinds, std::size_t outer, bool ordered) {
    if (outer >= 16)
        return kinds;
    const auto bit = static_cast<std::uint16_t>(1U << outer);
    return static_cast<std::uint16_t>(ordered ? kinds | bit : kinds & ~bit);
}

/// What a reader of markup tells each text of the lists around it (Text::listDepth, Text::beginsItemAt).
class ListPlaces {
public:
    static std::uint8_t clamped(std::size_t lists) {
        return static_cast<std::uint8_t>(std::min<std::size_t>(lists, UINT8_MAX));
    }

    /// An item begins in the innermost of so many open lists; one outside any stands in a list of its own.
    void noteItem(std::size_t lists) {
        const std::uint8_t at = clamped(std::max<std::size_t>(lists, 1));
        itemAt_ = itemAt_ == 0 ? at : std::min(itemAt_, at);
    }

    /// For the next text: where the outermost item that began since the text before stands, or 0.
    std::uint8_t take() { return std::exchange(itemAt_, 0); }

private:
    std::uint8_t itemAt_ = 0;
};

/// EPUB's reference by its type or its role, and the class by which a DAISY 2.02 book marks its link to a note.
bool isNoteReference(const XML::AttributeList& attributes);

} // namespace ust
