/// Bytes from the index of each encoding that 8-bit text can name, by one of its labels, with what the Encoding
/// Standard's decoder reads them as: its errors, and where it resumes after one, which never makes a letter of a byte
/// of a bad sequence. The engine, the bookshelf and the application read them by the one rule.
#pragma once

#include <span>
#include <string>

namespace test {

struct LabelCase {
    const char* label;
    std::string bytes;
    std::string text;
};

std::span<const LabelCase> eightBitLabels();

/// The XML declaration that names the label.
std::string declarationOf(const char* label);

/// Text of Latin-1 characters in code units of `width` bytes, UTF-16's or UTF-32's, without a byte-order mark.
std::string inCodeUnits(const std::string& latin1, int width, bool bigEndian);

} // namespace test
