#include "app/support/screen_reader_voice.h"

#include "app/support/running_app.h"
#include "support/folders.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace test {
namespace {

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Orca reads its settings, and the code that writes its log line by line, from this folder alone.
void writeSettings(const std::filesystem::path& folder, const std::filesystem::path& log) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "orca-customizations.py") << "import orca.debug\n"
                                                        "import orca.settings as settings\n"
                                                        "orca.debug.debugLevel = orca.debug.LEVEL_INFO\n"
                                                        "orca.debug.debugFile = open("
                                                     << log
                                                     << ", 'w', buffering=1)\n"
                                                        "settings.enableSpeech = True\n"
                                                        "settings.enableBraille = False\n"
                                                        "settings.enableSound = False\n"
                                                        "settings.enableTutorialMessages = False\n"
                                                        "settings.speechVerbosityLevel = "
                                                        "settings.VERBOSITY_LEVEL_VERBOSE\n"
                                                        "settings.messagesAreDetailed = True\n"
                                                        "settings.enableEchoByCharacter = False\n"
                                                        "settings.enableEchoByWord = False\n"
                                                        "settings.enableKeyEcho = False\n";
}

/// Whether an Orca of this user runs, which would keep another from starting: one of another test, still ending.
bool anotherRuns() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        struct stat owner {};
        if (entry.path().filename().string().find_first_not_of("0123456789") == std::string::npos &&
            stat(entry.path().c_str(), &owner) == 0 && owner.st_uid == getuid() &&
            contentsOf(entry.path() / "comm") == "orca\n")
            return true;
    }
    return false;
}

/// The time of day that Orca writes at the start of a line of its log, "HH:MM:SS.ffffff - ", as of the line that holds
/// `at`; zero where the line has none.
std::chrono::microseconds timeOfLineAt(const std::string& log, std::size_t at) {
    const std::size_t lineStart = at == 0 ? 0 : log.rfind('\n', at - 1) + 1;
    const std::string_view stamp = std::string_view(log).substr(lineStart, 18);
    const auto number = [&](std::size_t from, std::size_t length) {
        long value = -1;
        const char* first = stamp.data() + from;
        const auto [end, error] = std::from_chars(first, first + length, value);
        return error == std::errc{} && end == first + length ? value : -1;
    };
    if (stamp.size() < 18 || stamp[2] != ':' || stamp[5] != ':' || stamp[8] != '.' || stamp.substr(15) != " - ")
        return {};
    const long hours = number(0, 2);
    const long minutes = number(3, 2);
    const long seconds = number(6, 2);
    const long micros = number(9, 6);
    if (hours < 0 || minutes < 0 || seconds < 0 || micros < 0)
        return {};
    return std::chrono::hours(hours) + std::chrono::minutes(minutes) + std::chrono::seconds(seconds) +
           std::chrono::microseconds(micros);
}

} // namespace

ScreenReaderVoice::ScreenReaderVoice(When when) {
    if (when == When::Now)
        start();
}

void ScreenReaderVoice::start() {
    if (pid_ != 0)
        return;
    const char* const desktop = std::getenv("LQ_TEST_DESKTOP");
    const char* const home = std::getenv("HOME");
    if (!desktop || !home) {
        failure_ = "Not on a test desktop, whose folder would hold what Orca said";
        return;
    }
    log_ = std::filesystem::path(desktop) / "orca.log";
    const std::filesystem::path settings = std::filesystem::path(home) / "orca";
    const std::filesystem::path output = std::filesystem::path(desktop) / "orca.out";
    writeSettings(settings, log_);
    if (!eventually([] { return !anotherRuns(); }, std::chrono::seconds(30))) {
        failure_ = "Another Orca of this user still runs after 30 s, and only one can";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execlp("orca", "orca", "--user-prefs", settings.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid_ < 0) {
        failure_ = "Orca could not be started";
        pid_ = 0;
        return;
    }
    // Orca says that it is on once it listens to the desktop.
    int status = 0;
    bool ended = false;
    const bool spoke = eventually(
        [&] {
            ended = ended || waitpid(pid_, &status, WNOHANG) == pid_;
            return ended || !said().empty();
        },
        std::chrono::seconds(30));
    if (ended) {
        pid_ = 0;
        failure_ = "Orca ended as it started, with status " + std::to_string(status) + ": " + contentsOf(output);
    } else if (!spoke || said().empty()) {
        failure_ = "Orca said nothing in 30 s: " + contentsOf(output);
    }
}

ScreenReaderVoice::~ScreenReaderVoice() {
    keepLogOfAFailure();
    stop();
}

void ScreenReaderVoice::restart() {
    stop();
    failure_.clear();
    start();
}

void ScreenReaderVoice::stop() {
    if (pid_ == 0)
        return;
    const pid_t orca = std::exchange(pid_, 0);
    kill(orca, SIGTERM);
    for (int tries = 0; tries < 50; ++tries) {
        if (waitpid(orca, nullptr, WNOHANG) == orca)
            return;
        usleep(100'000);
    }
    kill(orca, SIGKILL);
    waitpid(orca, nullptr, 0);
}

void ScreenReaderVoice::keepLogOfAFailure() const {
    // The desktop's folder goes with the desktop.
    const testing::TestInfo* const test = testing::UnitTest::GetInstance()->current_test_info();
    if (!test || !testing::Test::HasFailure() || log_.empty() || !std::filesystem::exists(log_))
        return;
    const std::filesystem::path kept = buildFolder() / "Testing" / "orca";
    std::error_code failed;
    std::filesystem::create_directories(kept, failed);
    std::string name = std::string(test->test_suite_name()) + '.' + test->name();
    std::ranges::replace(name, '/', '_');
    std::filesystem::copy_file(log_, kept / (name + ".log"), std::filesystem::copy_options::overwrite_existing, failed);
}

std::vector<ScreenReaderVoice::Utterance> ScreenReaderVoice::utterances() const {
    // "SPEECH OUTPUT: 'words'" and then the voice: "[...]", "{...}" or "None", on the same line or the next.
    static constexpr std::string_view start = "SPEECH OUTPUT: '";
    const std::string log = log_.empty() ? std::string() : contentsOf(log_);
    std::vector<Utterance> utterances;
    for (std::size_t at = log.find(start); at != std::string::npos; at = log.find(start, at)) {
        const std::chrono::microseconds time = timeOfLineAt(log, at);
        at += start.size();
        std::size_t end = at;
        for (;; ++end) {
            end = log.find('\'', end);
            if (end == std::string::npos)
                return utterances;
            std::size_t next = end + 1;
            if (next < log.size() && (log[next] == ' ' || log[next] == '\n'))
                ++next;
            if (next < log.size() && (log[next] == '[' || log[next] == '{' || log.compare(next, 4, "None") == 0))
                break;
        }
        std::string words = log.substr(at, end - at);
        std::ranges::replace(words, '\n', ' ');
        utterances.push_back({std::move(words), time});
        at = end;
    }
    return utterances;
}

std::vector<std::string> ScreenReaderVoice::said() const {
    std::vector<std::string> words;
    for (Utterance& utterance : utterances())
        words.push_back(std::move(utterance.words));
    return words;
}

std::vector<std::chrono::microseconds> ScreenReaderVoice::saidAt() const {
    std::vector<std::chrono::microseconds> times;
    for (const Utterance& utterance : utterances())
        times.push_back(utterance.at);
    return times;
}

std::vector<std::chrono::microseconds> ScreenReaderVoice::pressesOf(const std::string& key, int modifiers) const {
    // A block "KEYBOARD_EVENT:  type=ATSPI_KEY_PRESSED_EVENT" with lines "modifiers=N" and "event_string=(KEY)", and
    // then the lines of Orca's work on it, the first of which has the time.
    static constexpr std::string_view block = "KEYBOARD_EVENT:  type=ATSPI_KEY_PRESSED_EVENT";
    static constexpr std::string_view work = "vvvvv PROCESS ATSPI_KEY_PRESSED_EVENT";
    const std::string log = log_.empty() ? std::string() : contentsOf(log_);
    const std::string wantedKey = "event_string=(" + key + ")\n";
    const std::string wantedModifiers = "modifiers=" + std::to_string(modifiers) + "\n";
    std::vector<std::chrono::microseconds> times;
    for (std::size_t at = log.find(block); at != std::string::npos; at = log.find(block, at + block.size())) {
        const std::size_t end = log.find("\n\n", at);
        const std::size_t processed = log.find(work, at);
        if (end == std::string::npos || processed == std::string::npos)
            break;
        const std::string_view fields(log.data() + at, end + 1 - at);
        if (fields.find(wantedKey) == fields.npos || fields.find(wantedModifiers) == fields.npos)
            continue;
        const std::size_t firstWork = log.find('\n', processed);
        if (firstWork != std::string::npos)
            times.push_back(timeOfLineAt(log, firstWork + 1));
    }
    return times;
}

bool ScreenReaderVoice::comesToSay(const std::string& words, std::size_t from, std::chrono::milliseconds limit) const {
    return eventually(
        [&] {
            const std::vector<std::string> all = said();
            return std::any_of(
                all.begin() + static_cast<long>(std::min(from, all.size())), all.end(),
                [&](const std::string& utterance) { return utterance.find(words) != std::string::npos; });
        },
        limit);
}

std::size_t ScreenReaderVoice::timesSaid(const std::string& words, std::size_t from) const {
    for (std::size_t before = heard();; before = heard()) {
        eventually([] { return false; }, std::chrono::milliseconds(1500));
        if (heard() == before)
            break;
    }
    const std::vector<std::string> all = said();
    return std::count_if(all.begin() + static_cast<long>(std::min(from, all.size())), all.end(),
                         [&](const std::string& utterance) { return utterance.find(words) != std::string::npos; });
}

std::size_t ScreenReaderVoice::objectsTakenInBefore(std::size_t utterance) const {
    static constexpr std::string_view spoken = "SPEECH OUTPUT: '";
    static constexpr std::string_view added = "Dequeued object:children-changed:add";
    const std::string log = log_.empty() ? std::string() : contentsOf(log_);
    std::size_t end = 0;
    for (std::size_t index = 0; end != std::string::npos && index <= utterance; ++index)
        end = log.find(spoken, index ? end + spoken.size() : 0);
    std::size_t count = 0;
    for (std::size_t at = log.find(added); at < std::min(end, log.size()); at = log.find(added, at + added.size()))
        ++count;
    return count;
}

std::size_t ScreenReaderVoice::webPageReadersMade() const {
    static constexpr std::string_view made = "(module=orca.scripts.toolkits.WebKitGtk.script) initialized";
    const std::string log = log_.empty() ? std::string() : contentsOf(log_);
    std::size_t count = 0;
    for (std::size_t at = log.find(made); at != std::string::npos; at = log.find(made, at + made.size()))
        ++count;
    return count;
}

std::string ScreenReaderVoice::saidFrom(std::size_t from) const {
    const std::vector<std::string> all = said();
    std::ostringstream text;
    text << "Orca said:";
    for (std::size_t index = from; index < all.size(); ++index)
        text << "\n  '" << all[index] << '\'';
    return text.str();
}

} // namespace test
