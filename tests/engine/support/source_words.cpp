#include "engine/support/source_words.h"

#include <sstream>

namespace test {

std::vector<std::string> wordsWithoutSigns(const std::string& text, std::string_view signs) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) {
        const auto sign = [&](char c) { return signs.find(c) != std::string_view::npos; };
        while (!word.empty() && sign(word.back()))
            word.pop_back();
        while (!word.empty() && sign(word.front()))
            word.erase(0, 1);
        if (!word.empty())
            words.push_back(word);
    }
    return words;
}

} // namespace test
