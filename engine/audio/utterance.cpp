#include "audio/utterance.h"

#include <utility>

namespace ust {
namespace {

std::vector<Utterance::Word> wordsOf(Text& text, std::size_t from) {
    std::vector<Utterance::Word> words;
    bool newSentence = false;
    text.forEachChild<TextFragment>([&](TextFragment& paragraph) {
        // A paragraph that ends before has no word to say, and a long one need not have its pieces made for it.
        if (paragraph.offset + paragraph.length <= from)
            return;
        paragraph.traverse<TextFragment>([&](TextFragment& fragment) {
            if (fragment.type == TextFragment::Types::Sentence)
                newSentence = true;
            else if (fragment.type == TextFragment::Types::Word && fragment.offset >= from)
                words.push_back({&fragment, fragment.offset, std::exchange(newSentence, false)});
        });
    });
    return words;
}

} // namespace

bool Utterance::isSpokenWhole(const Text& text) {
    const bool cut = !text.forEachChild<TextFragment>([](const TextFragment&) { return false; });
    return !cut && text.content.find_first_not_of(" \t\n\r") != std::string::npos;
}

Utterance Utterance::of(Text& text, std::size_t from, const Lexicon& lexicon, const std::string& formula) {
    Utterance utterance{.words = isSpokenWhole(text) ? std::vector<Word>{{nullptr, 0, true}} : wordsOf(text, from)};
    if (utterance.words.empty())
        return utterance;

    const std::size_t base = utterance.words.front().offset;
    // The words shown for a formula have no place in its spoken form, so that is always said whole.
    const std::string written = formula.empty() ? text.content.substr(base) : " " + formula;

    std::vector<std::size_t> offsets;
    for (const Word& word : utterance.words)
        offsets.push_back(std::min(word.offset - base, written.size()));
    utterance.text = lexicon.apply(written, offsets);
    // The final marker needs a byte to stand on.
    if (utterance.text.empty())
        utterance.text = " ";
    for (std::size_t i = 0; i < offsets.size(); ++i)
        utterance.words[i].offset = std::min(offsets[i], utterance.text.size() - 1);
    return utterance;
}

} // namespace ust
