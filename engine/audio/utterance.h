/// What the host's synthesiser is given to say for one text.
#pragma once

#include "audio/lexicon.h"
#include "document/sync_item.h"

namespace ust {

struct Utterance {
    struct Word {
        TextFragment* fragment;
        /// In bytes of the utterance's text.
        std::size_t offset;
        bool beginsSentence;
    };

    /// From the first word on that does not lie before `from`. A formula is said in words if that can be done.
    /// Without a word, the utterance is empty.
    static Utterance of(Text& text, std::size_t from, const Lexicon& lexicon);

    std::string text;
    std::vector<Word> words;
};

} // namespace ust
