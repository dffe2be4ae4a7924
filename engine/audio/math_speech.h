/// The reader's math speech settings, and the spoken form of a formula under them. Any thread may call these.
#pragma once

#include <string>

namespace ust::math {

void setRulesDir(std::string folder);

/// Comma-separated. Filled once, and valid from then on; empty while the rules folder is unusable.
const char* getLanguages();

/// Each keeps its value only if the translator takes it. <ust/math.h> says what the numbers mean.
bool setLanguage(const std::string& language);
bool setSpeechStyle(int style);
bool setSpeechVerbosity(int verbosity);
bool setImpairment(int impairment);
bool setChemistry(int chemistry);

/// Empty when the formula cannot be spoken.
std::string GetSpeechText(const std::string& mathml);

} // namespace ust::math
