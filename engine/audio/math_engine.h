/// The C face of the math translator. The rules folder, the preferences, the current expression and the last error
/// are each thread's own.
///
/// Every result is a new string for `FreeMathString`: "Ok" or the text asked for, and empty on failure, whose reason
/// `GetMathLastError` gives.
#pragma once

extern "C" {

/// Fails unless the folder has rules for the thread's "Language" and "BrailleCode".
char* SetMathRulesDir(const char* folder);
/// Takes "Language", "SpeechStyle", "Verbosity", "BrailleCode", "Impairment" and "Chemistry".
char* SetMathPreference(const char* name, const char* value);
/// Returns the canonical form of the new current expression.
char* SetMathML(const char* mathml);
char* GetMathSpokenText();
/// Also forgets the error.
char* GetMathLastError();
void FreeMathString(char* text);
}
