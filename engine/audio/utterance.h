/// What the host's synthesiser is given to say for one text.
#pragma once

#include "audio/lexicon.h"
#include "document/sync_item.h"

namespace ust {

struct Utterance {
    struct Word {
        /// Null for a text spoken whole.
        TextFragment* fragment;
        /// In bytes of the utterance's text.
        std::size_t offset;
        bool beginsSentence;
    };

    /// From the first word on that does not lie before `from`. A formula is said in its words, where it has them.
    /// Without a word, the utterance is empty, unless the text is spoken whole: then it has one word without a
    /// fragment.
    static Utterance of(Text& text, std::size_t from, const Lexicon& lexicon, const std::string& formula = {});
    /// A text that was never cut into words, as the phrases of a narrated book are, and has something to say.
    static bool isSpokenWhole(const Text& text);

    std::string text;
    std::vector<Word> words;
};

} // namespace ust
