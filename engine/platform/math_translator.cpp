#include "platform/math_translator.h"

#include "foundation/filestream.h"
#include "math_script.h"

#include <jsc/jsc.h>
#include <ust/gobject_ptr.h>

#include <mutex>
#include <set>

namespace ust::platform {
namespace {

using Value = GObjectPtr<JSCValue>;

const char* scriptName(MathVoice::Verbosity verbosity) {
    switch (verbosity) {
    case MathVoice::Verbosity::Terse:
        return "terse";
    case MathVoice::Verbosity::Medium:
        return "medium";
    case MathVoice::Verbosity::Verbose:
        break;
    }
    return "verbose";
}

class Translator {
public:
    /// Never destroyed: JavaScriptCore's own threads may still use the context while the process exits.
    static Translator& instance() {
        static auto* translator = new Translator;
        return *translator;
    }

    std::string canonicalise(const std::string& mathMl) {
        const std::lock_guard lock(mutex_);
        return call("canonicalise", G_TYPE_STRING, mathMl.c_str());
    }

    std::string speak(const std::string& mathMl, const MathVoice& voice) {
        const std::lock_guard lock(mutex_);
        supplyRules("base", voice.rulesFolder / "base.json");
        // Every language falls back on English for what its own rules lack.
        for (const std::string& language : {std::string("en"), voice.language})
            supplyRules(language, voice.rulesFolder / "Languages" / language / "rules.json");
        call("chooseRules", G_TYPE_STRING, voice.language.c_str(), G_TYPE_BOOLEAN, gboolean{voice.clearSpeak},
             G_TYPE_STRING, scriptName(voice.verbosity));
        return call("speak", G_TYPE_STRING, mathMl.c_str());
    }

private:
    Translator() : context_(jsc_context_new()) {
        const std::string_view script = embedded::mathTranslator;
        const Value result(jsc_context_evaluate(context_.get(), script.data(), static_cast<gssize>(script.size())));
        throwScriptError();
    }

    void supplyRules(const std::string& name, const std::filesystem::path& file) {
        if (suppliedRules_.contains(name))
            return;
        const auto json = readWhole(std::make_shared<filestream>(file));
        if (!json)
            throw MathError("Cannot read " + file.string());
        call("supplyRules", G_TYPE_STRING, name.c_str(), G_TYPE_STRING, json->c_str());
        suppliedRules_.insert(name);
    }

    template <class... TypesAndValues>
    std::string call(const char* name, TypesAndValues... arguments) {
        const Value function(jsc_context_get_value(context_.get(), name));
        const Value result(jsc_value_function_call(function.get(), arguments..., G_TYPE_NONE));
        throwScriptError();
        return takeString(jsc_value_to_string(result.get()));
    }

    void throwScriptError() {
        JSCException* exception = jsc_context_get_exception(context_.get());
        if (!exception)
            return;
        const std::string message = takeString(jsc_exception_to_string(exception));
        jsc_context_clear_exception(context_.get());
        throw MathError(message);
    }

    std::mutex mutex_;
    GObjectPtr<JSCContext> context_;
    std::set<std::string> suppliedRules_;
};

std::string validUtf8(const std::string& text) {
    return takeString(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
}

} // namespace

std::string canonicalMathMl(const std::string& mathMl) {
    return Translator::instance().canonicalise(validUtf8(mathMl));
}

std::string speakMathMl(const std::string& mathMl, const MathVoice& voice) {
    return Translator::instance().speak(mathMl, voice);
}

} // namespace ust::platform
