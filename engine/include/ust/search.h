/// Searching the open book. A hit is the first match that begins in one text; one that runs on into the texts after it
/// in its paragraph, as an emphasis or a link is one, ends with the text's end. See reader.h for the rules that all
/// reader functions share.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/// The text and the book are compared as a reader means them: letter case, the compatibility forms and canonical orders
/// of Unicode, the curly and straight forms of quotes and dashes, and a run of white space of any kind and one space
/// are one, as white space before a comma, a full stop or a closing bracket and none are. False when the search
/// stopped at 32769 hits.
bool ust_reader_search_exactIgnoreCase(const char* text);
unsigned ust_reader_search_getCount(void);

/// Out of range these give an empty text, -1 and UST_NO_INDEX. The text is the whole one that holds the match.
const char* ust_reader_search_getText(unsigned index);
/// Where the match's sentence began in a text before the hit's, as inline elements cut a sentence into texts: the
/// words of the sentence before the hit's text, with the space that stands between them and that text's own, so that
/// they read the sentence on from there. Empty where the sentence begins in the hit's text.
const char* ust_reader_search_getSentenceBefore(unsigned index);
double ust_reader_search_getRelativePosition(unsigned index);
double ust_reader_search_getAudioPosition(unsigned index);
unsigned ust_reader_search_getMatchStartByte(unsigned index);
unsigned ust_reader_search_getMatchEndByte(unsigned index);
unsigned ust_reader_search_getMatchStartCharacter(unsigned index);
unsigned ust_reader_search_getMatchEndCharacter(unsigned index);
unsigned ust_reader_search_getHeading(unsigned index);
unsigned ust_reader_search_getPage(unsigned index);

bool ust_reader_search_navigateTo(unsigned index);

#ifdef __cplusplus
}
#endif
