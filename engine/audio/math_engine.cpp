#include "audio/math_engine.h"

#include "platform/math_translator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

using ust::platform::MathError;
using ust::platform::MathVoice;

struct ThreadState {
    MathVoice voice;
    std::string brailleCode = "Nemeth";
    std::string expression;
    std::string lastError;
};

thread_local ThreadState state;

constexpr char success[] = "Ok";

template <class Operation>
char* answer(Operation operation) {
    try {
        return strdup(std::string(operation()).c_str());
    } catch (const std::exception& error) {
        state.lastError = error.what();
        return strdup("");
    }
}

std::string orEmpty(const char* text) {
    return text ? text : "";
}

/// The name is looked for among the folder's entries, so that it cannot lead anywhere else.
void requireRules(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        if (entry.path().filename() == name && entry.is_directory(ignored))
            return;
    }
    throw MathError("No rules for \"" + name + "\" in " + folder.string());
}

void requireOneOf(const std::string& value, std::initializer_list<std::string_view> choices) {
    if (std::ranges::find(choices, value) == choices.end())
        throw MathError("Unknown preference value \"" + value + "\"");
}

void setPreference(const std::string& name, const std::string& value) {
    MathVoice& voice = state.voice;
    if (name == "Language") {
        const std::string language = value == "Auto" ? "en" : value;
        requireRules(voice.rulesFolder / "Languages", language);
        voice.language = language;
    } else if (name == "SpeechStyle") {
        requireOneOf(value, {"ClearSpeak", "SimpleSpeak"});
        voice.clearSpeak = value == "ClearSpeak";
    } else if (name == "Verbosity") {
        using enum MathVoice::Verbosity;
        requireOneOf(value, {"Terse", "Terese", "Medium", "Verbose"});
        voice.verbosity = value == "Verbose" ? Verbose : value == "Medium" ? Medium : Terse;
    } else if (name == "BrailleCode") {
        requireOneOf(value, {"Nemeth", "UEB"});
        state.brailleCode = value;
    } else if (name == "Impairment") {
        requireOneOf(value, {"Blindness", "LowVision", "LearningDisability"});
    } else if (name == "Chemistry") {
        requireOneOf(value, {"SpellOut", "Off"});
    } else {
        throw MathError("Unknown preference \"" + name + "\"");
    }
}

} // namespace

char* SetMathRulesDir(const char* folder) {
    return answer([&] {
        const std::filesystem::path rules = orEmpty(folder);
        requireRules(rules / "Languages", state.voice.language);
        requireRules(rules / "Braille", state.brailleCode);
        state.voice.rulesFolder = rules;
        return success;
    });
}

char* SetMathPreference(const char* name, const char* value) {
    return answer([&] {
        setPreference(orEmpty(name), orEmpty(value));
        return success;
    });
}

char* SetMathML(const char* mathml) {
    return answer([&] {
        state.expression.clear();
        if (orEmpty(mathml).empty())
            throw MathError("Empty expression");
        return state.expression = ust::platform::canonicalMathMl(mathml);
    });
}

char* GetMathSpokenText() {
    return answer([] {
        if (state.expression.empty())
            throw MathError("No current expression");
        if (state.voice.rulesFolder.empty())
            throw MathError("No rules folder");
        std::string words = ust::platform::speakMathMl(state.expression, state.voice);
        if (words.empty())
            throw MathError("Nothing to speak");
        return words;
    });
}

char* GetMathLastError() {
    return strdup(std::exchange(state.lastError, {}).c_str());
}

void FreeMathString(char* text) {
    std::free(text);
}
