/// Synthetic speech. The engine makes no speech itself: it hands utterances to the host's synthesiser and follows the
/// host's reports, word by word. All of these belong to the host's main thread.
///
/// A marker holds an id in its high 16 bits and, in its low 16 bits, a byte offset into the utterance modulo 65536.
/// Offsets never decrease within a table, save where they wrap. A table ends with `UST_END_OF_MARKERS`.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

#define UST_END_OF_MARKERS 0xFFFFFFFFu

enum ust_reader_tts_Types {
    /// Speech through the host's hooks.
    ust_reader_tts_typeExternal = 0,
    /// Text is shown and navigated, but not spoken.
    ust_reader_tts_typeVocalizer = 1,
};

/// A change chooses the engine again and keeps the position.
void ust_reader_tts_setType(int type);

/// Asks the host to queue a UTF-8 utterance behind those it already holds. `markers` has one marker for each word but
/// the first, and a final one at the last byte of the text. `sentenceMarkers` has those that begin a sentence, and the
/// final one. All three are valid only during the call.
typedef void (*ust_reader_tts_OnSpeak)(const char* text, const unsigned* markers, const unsigned* sentenceMarkers);
/// Asks the host to drop everything queued, and to answer with `ust_reader_tts_external_onStopped`.
typedef void (*ust_reader_tts_OnStop)(void);

/// Null unregisters.
void ust_reader_tts_external_setOnSpeak(ust_reader_tts_OnSpeak hook);
/// While the speak hook runs, the language of the utterance that it is handed, as a BCP 47 tag such as "ar" or "en-US":
/// the one that the book declares for the utterance's text, or else the book's own. Empty where the book declares
/// none, and "und" where it declares the language unknown.
const char* ust_reader_tts_external_getLanguage(void);
void ust_reader_tts_external_setOnStop(ust_reader_tts_OnStop hook);

/// Speech has reached a marker. Markers may be left out, but not the final one of an utterance, and none may be
/// reported once a stop was asked for. The engine may call either hook from within.
void ust_reader_tts_external_onMarker(unsigned marker);
/// The synthesiser has stopped after a stop request. If the stop was for a jump, the speak hook is called from within.
void ust_reader_tts_external_onStopped(void);

/// Tells the host, from any thread, that speech that held for the words of a formula can go on: the host then calls
/// `ust_reader_tts_external_onWordsFound` from its main thread. With this hook set, speech never waits on the main
/// thread for the words of a formula, which another thread finds; without it, they are found there as speech reaches
/// them. Null unregisters.
typedef void (*ust_reader_tts_OnWordsReady)(void);
void ust_reader_tts_external_setOnWordsReady(ust_reader_tts_OnWordsReady hook);
void ust_reader_tts_external_onWordsFound(void);

/// The lexicon belongs to the speech engine, so the host sends it again after every load and every change of engine.
/// Words match case-sensitively, also inside longer words, in the order added. A change restarts running speech.
void ust_reader_tts_external_addLexiconWord(const char* word, const char* replacement);
void ust_reader_tts_external_clearLexicon(void);

/// Applies the lexicon to a text and keeps the result. False when the speech engine is not the current engine.
bool ust_reader_tts_external_applyLexicon(const char* text);
/// The last result of `ust_reader_tts_external_applyLexicon`, valid until its next call.
const char* ust_reader_tts_external_getLexiconText(void);

#ifdef __cplusplus
}
#endif
