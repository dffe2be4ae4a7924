/// The reader's math speech settings, and the spoken form of a formula under them. Any thread may call these.
#pragma once

#include <functional>
#include <string>

namespace ust::math {

/// Also has the math thread start the translator, so that the first formula is spoken without its wait.
void setRulesDir(std::string folder);

/// Comma-separated. Filled once, and valid from then on; empty while the rules folder is unusable.
const char* getLanguages();

/// Each keeps its value only if the translator takes it. <ust/math.h> says what the numbers mean.
bool setLanguage(const std::string& language);
bool setSpeechStyle(int style);
bool setSpeechVerbosity(int verbosity);
bool setImpairment(int impairment);
bool setChemistry(int chemistry);

/// Empty when the formula cannot be spoken. The math thread speaks it, and a caller on another thread waits.
std::string GetSpeechText(const std::string& mathml);

/// Grows with every change of the settings, so that words found under older ones are known to be stale.
unsigned settingsGeneration();

/// Runs the task on the math thread, after those asked for before it.
void onMathThread(std::function<void()> task);

/// Has the math thread, which lives as long as the process, speak the formula and hand `spoken` its words (empty when
/// it cannot be spoken). Returns at once: a thread that must not wait, such as the interface's, asks this way, and
/// since the thread is no engine's, stopping an engine never waits for the translator either.
void speakLater(std::string mathml, std::function<void(const std::string& words)> spoken);

} // namespace ust::math
