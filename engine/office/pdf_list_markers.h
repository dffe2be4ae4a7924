/// The signs and numbers of the items of a list where a file draws them apart from their items' text: some browsers
/// draw them after the whole page, as lines of their own; others draw a bullet as a dot, with no text. Each goes to the
/// line of the item that it marks, at the end that it stands at. Any thread may call these.
#pragma once

#include "office/pdf_lines.h"

#include <string_view>

namespace ust {

/// A sign that marks an item of a list, such as "•".
bool isListBullet(char32_t character);

/// A number that marks an item of a list, such as "3.", "12)", "b)", "(iv)".
bool isEnumerator(std::string_view word);

/// Whether the number `after` marks the item that comes next after the one that `before` marks, as "b)" after "a)",
/// "10." after "9." and "(iv)" after "(iii)", in the same form.
bool isNextEnumerator(std::string_view before, std::string_view after);

/// Moves each line that holds a sign or a number alone into the line that it stands level with and just before, or
/// just after, and gives each such line that a dot stands before a bullet of its own, as the dot looks: "•", "▪" or
/// "◦". `dots` are the shapes of the page about as wide as they are high.
void placeListMarkers(std::vector<PdfLine>& lines, const std::vector<platform::PdfDot>& dots);

} // namespace ust
