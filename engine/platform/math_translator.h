/// Turns MathML into words, with speech-rule-engine running in JavaScriptCore. The script engine starts at the first
/// call and each rule file is loaded once. Any thread may call; calls take turns.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ust::platform {

struct MathError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct MathVoice {
    enum class Verbosity { Terse, Medium, Verbose };

    std::filesystem::path rulesFolder;
    /// The name of a folder in "Languages".
    std::string language = "en";
    bool clearSpeak = true;
    Verbosity verbosity = Verbosity::Medium;
};

/// The formula without namespaces and named characters. Throws `MathError` unless it is a well-formed math element.
std::string canonicalMathMl(const std::string& mathMl);

/// The words for a canonical formula. Throws `MathError`.
std::string speakMathMl(const std::string& mathMl, const MathVoice& voice);

} // namespace ust::platform
