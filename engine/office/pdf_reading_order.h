/// The characters of a line of a PDF page in the order in which they are read: words apart where the page sets them
/// apart, each letter with its vowel signs and marks, and right-to-left script in its own order, whether the file gave
/// it in the order in which it stands on the page or in the order in which it is read, with its brackets as the text
/// writes them where the file gives the mirror images that the line shows.
#pragma once

#include "office/pdf_lines.h"

namespace ust {

/// A space stands between two words. `readFromTheRight`, where given, tells whether the line reads from the right.
std::vector<platform::PdfCharacter> readingOrder(const PdfLine& line, bool* readFromTheRight = nullptr);
/// The same in `read`, which is only room to put them in, kept by the caller from line to line.
void readingOrder(const PdfLine& line, std::vector<platform::PdfCharacter>& read, bool* readFromTheRight = nullptr);

/// Marks the lines of a page that draws no spaces where one of them opens the breaks between the words of a script
/// that parts only its phrases with spaces beside its spaces. `read` is only room.
void markBreaksOpenedOnPage(std::vector<PdfLine>& lines, std::vector<platform::PdfCharacter>& read);

/// Whether the file draws the line from its far end, as producers draw a right-to-left line as it is read: its first
/// letter drawn stands in the far half of the line.
bool drawnFromTheRight(const PdfLine& line);

} // namespace ust
