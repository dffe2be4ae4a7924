/// How formulas are spoken. Any thread may call these. None of them starts the translator, so they are cheap.
///
/// A setter returns false, and changes nothing, when the rules folder is unusable or the value is refused.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/// The folder that holds "Languages" and "Braille": `math` in the application's data folder.
void ust_reader_math_setRulesDir(const char* folder);

/// The languages of the rules folder, sorted and comma-separated ("de,en,sv"); empty while the folder is unusable.
/// Once filled, the list stays the same and valid for the life of the process.
const char* ust_reader_math_getLanguages(void);
/// One of `ust_reader_math_getLanguages`. "en" at first.
bool ust_reader_math_setLanguage(const char* language);

/// 0 ClearSpeak (the default), 1 SimpleSpeak.
bool ust_reader_math_setSpeechStyle(int style);
/// 0 terse, 1 medium, 2 verbose (the default).
bool ust_reader_math_setSpeechVerbosity(int verbosity);
/// 0 blindness, 1 low vision, 2 learning disability (the default).
bool ust_reader_math_setImpairment(int impairment);
/// 0 spell out (the default), 1 off.
bool ust_reader_math_setChemistry(int chemistry);

#ifdef __cplusplus
}
#endif
