#include "audio/math_speech.h"

#include "audio/math_engine.h"
#include "foundation/file_system.h"
#include "foundation/log.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace ust::math {
namespace {

struct Settings {
    std::string rulesDir = "./Rules";
    std::map<std::string, std::string> preferences{
        {"Language", "en"},        {"SpeechStyle", "ClearSpeak"},        {"Verbosity", "Verbose"},
        {"BrailleCode", "Nemeth"}, {"Impairment", "LearningDisability"}, {"Chemistry", "SpellOut"},
    };
};

struct Shared {
    std::mutex mutex;
    Settings settings;
    std::string languages;
    /// Counts from 1.
    std::atomic<unsigned> generation = 1;
};

/// Never destroyed: the math thread may still read it while the process exits.
Shared& shared() {
    static auto* instance = new Shared;
    return *instance;
}

Settings currentSettings() {
    const std::lock_guard lock(shared().mutex);
    return shared().settings;
}

std::string take(char* result) {
    const std::unique_ptr<char, decltype(&FreeMathString)> owned(result, FreeMathString);
    return result ? result : "";
}

bool SetRulesDir(const std::string& folder) {
    if (!take(SetMathRulesDir(folder.c_str())).empty())
        return true;
    ustLog(LogLevel::Error, "SetRulesDir", "Math, Error: %s", take(GetMathLastError()).c_str());
    return false;
}

bool setPreference(const std::string& name, const std::string& value) {
    if (!take(SetMathPreference(name.c_str(), value.c_str())).empty())
        return true;
    take(GetMathLastError());
    return false;
}

bool storePreference(const std::string& name, const std::string& value) {
    if (!SetRulesDir(currentSettings().rulesDir) || !setPreference(name, value))
        return false;
    const std::lock_guard lock(shared().mutex);
    if (std::exchange(shared().settings.preferences[name], value) != value)
        ++shared().generation;
    return true;
}

/// The translator's preferences are each thread's own.
bool reapplyPreferences() {
    const Settings settings = currentSettings();
    if (!SetRulesDir(settings.rulesDir))
        return false;
    for (const auto& [name, value] : settings.preferences)
        setPreference(name, value);
    return true;
}

bool ValidMathMl(const std::string& mathml) {
    if (!take(SetMathML(mathml.c_str())).empty())
        return true;
    ustLog(LogLevel::Warning, "ValidMathMl", "Math, Failed to parse, %s", take(GetMathLastError()).c_str());
    return false;
}

/// Runs tasks one after another on a thread of its own, the only one that runs the translator: JavaScriptCore's
/// collector stops every other thread that has run the script engine, which a thread that waits for its turn at the
/// translator cannot always answer. Never destroyed, as the translator it uses never is.
class MathThread {
public:
    static MathThread& instance() {
        static auto* thread = new MathThread;
        return *thread;
    }

    bool isCurrent() const { return std::this_thread::get_id() == id_; }

    void post(std::function<void()> task) {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        wake_.notify_one();
    }

private:
    MathThread() {
        std::thread thread([this] { run(); });
        id_ = thread.get_id();
        thread.detach();
    }

    [[noreturn]] void run() {
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !tasks_.empty(); });
            const std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::thread::id id_;
};

/// The translator starts at its first formula and loads the rules of the reader's language with it.
constexpr char startingFormula[] = "<math><mn>1</mn></math>";

} // namespace

void setRulesDir(std::string folder) {
    {
        const std::lock_guard lock(shared().mutex);
        if (std::exchange(shared().settings.rulesDir, folder) != folder)
            ++shared().generation;
    }
    speakLater(startingFormula, [](const std::string&) {});
}

const char* getLanguages() {
    const std::lock_guard lock(shared().mutex);
    std::string& languages = shared().languages;
    const std::string& rulesDir = shared().settings.rulesDir;
    if (languages.empty() && SetRulesDir(rulesDir)) {
        for (const std::string& name : listDirectory(rulesDir + "/Languages")) {
            // "zz" is the code for rules that belong to no language.
            if (name != "zz")
                languages += (languages.empty() ? "" : ",") + name;
        }
    }
    return languages.empty() ? "" : languages.c_str();
}

bool setLanguage(const std::string& language) {
    return storePreference("Language", language);
}

bool setSpeechStyle(int style) {
    return storePreference("SpeechStyle", style == 1 ? "SimpleSpeak" : "ClearSpeak");
}

bool setSpeechVerbosity(int verbosity) {
    return storePreference("Verbosity", verbosity == 0 ? "Terese" : verbosity == 1 ? "Medium" : "Verbose");
}

bool setImpairment(int impairment) {
    const char* name = impairment == 0 ? "Blindness" : impairment == 1 ? "LowVision" : "LearningDisability";
    return storePreference("Impairment", name);
}

bool setChemistry(int chemistry) {
    return storePreference("Chemistry", chemistry == 0 ? "SpellOut" : "Off");
}

std::string GetSpeechText(const std::string& mathml) {
    MathThread& math = MathThread::instance();
    if (!math.isCurrent()) {
        const auto spoken = std::make_shared<std::promise<std::string>>();
        std::future<std::string> words = spoken->get_future();
        math.post([spoken, mathml] { spoken->set_value(GetSpeechText(mathml)); });
        return words.get();
    }
    if (!reapplyPreferences() || !ValidMathMl(mathml))
        return {};
    std::string words = take(GetMathSpokenText());
    if (words.empty())
        ustLog(LogLevel::Warning, "GetSpeechText", "Math, error message: %s", take(GetMathLastError()).c_str());
    return words;
}

unsigned settingsGeneration() {
    return shared().generation;
}

void onMathThread(std::function<void()> task) {
    MathThread::instance().post(std::move(task));
}

void speakLater(std::string mathml, std::function<void(const std::string& words)> spoken) {
    onMathThread([mathml = std::move(mathml), spoken = std::move(spoken)] { spoken(GetSpeechText(mathml)); });
}

} // namespace ust::math
