#include <ust/search.h>

#include "api/open_book.h"
#include "document/relative_position.h"
#include "document/text_steps.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

#include <algorithm>

using namespace ust;

namespace {

template <class Result, class Action>
Result withHit(unsigned index, Result fallback, Action action) {
    const std::vector<SearchHit>& hits = reader().searchResults.hits;
    return guarded(fallback, [&]() -> Result { return index < hits.size() ? action(hits[index]) : fallback; });
}

unsigned inCharacters(unsigned index, std::size_t SearchHit::*byte) {
    return withHit(index, noIndex, [&](const SearchHit& hit) {
        return utf8_bytePositionToCharacterPosition(hit.item->content, hit.*byte);
    });
}

TextFragment* wordOfHit(const SearchHit& hit) {
    return hit.item->rfindSkipping<TextFragment>(
        [&](const TextFragment& fragment) {
            return fragment.type == TextFragment::Types::Word && fragment.offset <= hit.startByte;
        },
        [&](const SyncItem& item) {
            return Document::waitingPieces(item) && item.as<TextFragment>()->offset > hit.startByte;
        });
}

/// A hit may lie deep in a long paragraph: the reader is taken to the start of the sentence that holds it, which may
/// lie in a text before the hit's where inline elements cut the sentence, as the page lights it and speech reads it.
TextFragment* sentenceOfHit(const SearchHit& hit) {
    TextFragment* word = wordOfHit(hit);
    TextFragment* sentence = word ? word->enclosing(TextFragment::Types::Sentence) : nullptr;
    TextFragment* start =
        sentence ? wholeSentence(*sentence).front()->firstFragmentOfType(TextFragment::Types::Word) : nullptr;
    return start ? start : word ? word : hit.item->firstWord();
}

} // namespace

bool ust_reader_search_exactIgnoreCase(const char* text) {
    return withOpenBook(false, [&](Engine& engine) {
        reader().searchResults = searchIgnoringCase(*engine.document(), fromHost(text));
        return reader().searchResults.complete;
    });
}

unsigned ust_reader_search_getCount() {
    return reader().searchResults.hits.size();
}

const char* ust_reader_search_getText(unsigned index) {
    return withHit(index, "", [](const SearchHit& hit) { return hit.item->content.c_str(); });
}

const char* ust_reader_search_getSentenceBefore(unsigned index) {
    thread_local std::string buffer;
    return withHit(index, "", [](const SearchHit& hit) {
        TextFragment* word = wordOfHit(hit);
        const TextFragment* sentence = word ? word->enclosing(TextFragment::Types::Sentence) : nullptr;
        if (!sentence)
            return "";
        std::vector<const TextFragment*> before = wholeSentence(*sentence);
        const auto own =
            std::ranges::find_if(before, [&](const TextFragment* piece) { return &piece->owner() == hit.item; });
        before.erase(own, before.end());
        std::string words = wordsOfPieces(before);
        if (!words.empty() && !isSpace(hit.item->content.front()) && spaceBetween(before.back()->owner(), *hit.item))
            words += ' ';
        return lendToHost(buffer, words);
    });
}

double ust_reader_search_getRelativePosition(unsigned index) {
    // Where the hit's word is, which in a long paragraph lies far from where its text begins.
    return withHit(index, -1.0, [](const SearchHit& hit) {
        const Document& document = *reader().document();
        const TextFragment* word = document.measuresByTime() ? nullptr : wordOfHit(hit);
        return word ? document.eventPosition(*word) : relativePositionOf(document, *hit.item);
    });
}

double ust_reader_search_getAudioPosition(unsigned index) {
    return withHit(index, -1.0, [](const SearchHit& hit) { return hit.item->audioTime; });
}

unsigned ust_reader_search_getMatchStartByte(unsigned index) {
    return withHit(index, noIndex, [](const SearchHit& hit) { return hit.startByte; });
}

unsigned ust_reader_search_getMatchEndByte(unsigned index) {
    return withHit(index, noIndex, [](const SearchHit& hit) { return hit.endByte; });
}

unsigned ust_reader_search_getMatchStartCharacter(unsigned index) {
    return inCharacters(index, &SearchHit::startByte);
}

unsigned ust_reader_search_getMatchEndCharacter(unsigned index) {
    return inCharacters(index, &SearchHit::endByte);
}

unsigned ust_reader_search_getHeading(unsigned index) {
    return withHit(index, noIndex, [](const SearchHit& hit) {
        const DocumentPtr document = reader().document();
        return indexOf(document ? document->headingOf(*hit.item) : nullptr);
    });
}

unsigned ust_reader_search_getPage(unsigned index) {
    // The page that the hit's word stands on, where a paragraph runs on over a page's end.
    return withHit(index, noIndex, [](const SearchHit& hit) {
        return indexOf(DocumentPosition::at(reader().document(), hit.item, wordOfHit(hit)).getPage());
    });
}

bool ust_reader_search_navigateTo(unsigned index) {
    return withHit(index, false, [](const SearchHit& hit) {
        Conductor& context = reader();
        TextFragment* start = sentenceOfHit(hit);
        if (!context.jumpTo(DocumentPosition::at(context.document(), start ? &start->owner() : hit.item, start)))
            return false;
        // The reader sees the word that they searched for, where the page would mark the first of its sentence.
        const auto engine = context.engine();
        const DocumentPosition here = engine->getTextPosition();
        TextFragment* word = wordOfHit(hit);
        if (word && word != start && here.fragment == start && engine->highlightsFragments) {
            context.foundWord = {word, start};
            engine->renderer->renderFragment(*here.section, word->owner(), *word);
        }
        return true;
    });
}
