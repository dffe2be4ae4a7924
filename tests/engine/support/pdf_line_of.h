/// Lines of a PDF page made by hand, as the engine's line reader would give them, and what the engine reads of them.
#pragma once

#include "office/pdf_lines.h"

#include <string>

namespace test {

/// The words of a line along it, each character 6 wide and 10 high in 10 points, from 72 rightwards; `gaps` holds the
/// gap after each word. The file draws the words in that order.
ust::PdfLine lineOf(const std::vector<std::u32string>& words, const std::vector<double>& gaps);

/// The line in the order in which it is read, without the characters that have no place, as a page leaves them out,
/// and with one space between words.
std::string read(const ust::PdfLine& line);

} // namespace test
