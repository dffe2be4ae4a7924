#include "audio/formula_words.h"

#include "audio/math_speech.h"

namespace ust::formulas {

std::optional<std::string> known(const Document& book, const Text& formula) {
    return book.spokenFormulas.find(formula, math::settingsGeneration());
}

std::string now(Document& book, const Text& formula) {
    // Words found under settings that change meanwhile are kept as those of the older settings, and found again.
    const unsigned generation = math::settingsGeneration();
    if (auto words = book.spokenFormulas.find(formula, generation))
        return std::move(*words);
    std::string words = math::GetSpeechText(formula.attributes["original"]);
    book.spokenFormulas.set(formula, generation, words);
    return words;
}

void askAhead(const DocumentPtr& book, const Text& formula) {
    if (book->spokenFormulas.markAsked(formula, math::settingsGeneration()))
        math::onMathThread([book, &formula] { now(*book, formula); });
}

void whenKnown(const DocumentPtr& book, const Text& formula, std::function<void(const std::string& words)> found) {
    math::onMathThread([book, &formula, found = std::move(found)] { found(now(*book, formula)); });
}

} // namespace ust::formulas
