#include "engine/support/pdf_line_of.h"

#include "foundation/utf8.h"
#include "office/pdf_reading_order.h"

#include <cmath>

namespace test {

ust::PdfLine lineOf(const std::vector<std::u32string>& words, const std::vector<double>& gaps) {
    ust::PdfLine line;
    double left = 72;
    for (std::size_t at = 0; at < words.size(); ++at) {
        ust::PdfLineWord& word = line.words.emplace_back(ust::PdfLineWord{.fontSize = 10, .drawn = at});
        for (const char32_t code : words[at]) {
            word.characters.push_back({.code = code, .box = {left, 90, left + 6, 100}});
            left += 6;
        }
        left += at < gaps.size() ? gaps[at] : 0;
    }
    return line;
}

std::string read(const ust::PdfLine& line) {
    std::string text;
    for (const ust::platform::PdfCharacter& character : ust::readingOrder(line)) {
        if (!std::isfinite(character.box.width() + character.box.height()))
            continue;
        if (character.code != ' ' || (!text.empty() && text.back() != ' '))
            ust::appendUtf8(text, character.code);
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}

} // namespace test
