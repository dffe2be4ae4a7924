#include "support/synthesiser_log.h"

#include "support/folders.h"

#include <cstdlib>
#include <regex>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace test {
namespace {

/// The name of the log that the server keeps of itself; the others are its synthesisers'.
constexpr char serverLog[] = "speech-dispatcher.log";

std::vector<std::filesystem::path> synthesiserLogs(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> logs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() != serverLog)
            logs.push_back(entry.path());
    }
    return logs;
}

std::string plainText(const std::string& ssml) {
    static const std::regex tag("<[^>]*>");
    std::string text = std::regex_replace(ssml, tag, "");
    for (const auto& [entity, character] :
         {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
        for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; ++at)
            text.replace(at, std::string_view(entity).size(), character);
    }
    return text;
}

/// A connection that keeps debugging on, and the folder of the logs.
class Debugging {
public:
    Debugging() {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string path = std::string(runtime ? runtime : "") + "/speech-dispatcher/speechd.sock";
        sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket_ < 0 || connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("No Speech Dispatcher at " + path);
        command("SET SELF CLIENT_NAME test:synthesiser_log:main");
        // The reply names the folder: "262-FOLDER", then "262 OK DEBUGGING SET". A synthesiser that cannot start,
        // such as one without voices, makes it a failure, while the others log all the same in the usual folder.
        const std::string reply = command("SET ALL DEBUG ON");
        const auto start = reply.find("262-");
        folder = start == std::string::npos
                     ? std::filesystem::path(runtime ? runtime : "") / "speech-dispatcher/log/debug"
                     : std::filesystem::path(reply.substr(start + 4, reply.find('\r', start) - start - 4));
        if (!std::filesystem::is_directory(folder))
            throw std::runtime_error("Speech Dispatcher did not start debugging: " + reply);
    }
    Debugging(const Debugging&) = delete;
    Debugging& operator=(const Debugging&) = delete;

    std::filesystem::path folder;

private:
    std::string command(const std::string& line) {
        const std::string sent = line + "\r\n";
        if (send(socket_, sent.data(), sent.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sent.size()))
            throw std::runtime_error("Speech Dispatcher went away");
        // A reply ends with a line whose code is followed by a space rather than a hyphen.
        static const std::regex lastLine("(^|\n)\\d{3} [^\n]*\r\n$");
        std::string reply;
        char chunk[512];
        while (!std::regex_search(reply, lastLine)) {
            const ssize_t count = recv(socket_, chunk, sizeof chunk, 0);
            if (count <= 0)
                throw std::runtime_error("Speech Dispatcher went away");
            reply.append(chunk, static_cast<std::size_t>(count));
        }
        return reply;
    }

    int socket_ = -1;
};

} // namespace

SynthesiserLog::SynthesiserLog() {
    static const Debugging debugging;
    folder_ = debugging.folder;
    for (const auto& log : synthesiserLogs(folder_))
        skipped_[log] = readFile(log).size();
}

std::vector<std::string> SynthesiserLog::texts() const {
    std::vector<std::string> texts;
    for (auto& [text, voice] : textsAndVoices())
        texts.push_back(std::move(text));
    return texts;
}

std::vector<std::pair<std::string, std::string>> SynthesiserLog::textsAndVoices() const {
    // A synthesiser writes "Requested data: |TEXT| TYPE LENGTH", and the text may span lines. eSpeak NG then writes
    // "set_language_and_voice LANGUAGE ..." or "Successfully set synthesis voice to NAME." where the voice changes.
    static const std::regex line(R"(Requested data: \|([\s\S]*?)\| \d+ \d+\n|set_language_and_voice (\S+)|)"
                                 R"(set synthesis voice to ([^\n]*)\.\n)");
    std::vector<std::pair<std::string, std::string>> said;
    for (const auto& log : synthesiserLogs(folder_)) {
        const std::string written = readFile(log);
        const auto skipped = skipped_.find(log);
        const std::size_t from = skipped == skipped_.end() ? 0 : skipped->second;
        std::string voice;
        // Whether the latest request is one that is told, whose voice a line after it may set.
        bool told = false;
        for (std::sregex_iterator found(written.begin(), written.end(), line), end; found != end; ++found) {
            if ((*found)[1].matched) {
                told = static_cast<std::size_t>(found->position()) >= from;
                if (told)
                    said.emplace_back(plainText((*found)[1]), voice);
                continue;
            }
            // The voice is set for the text that was just requested, and holds for those after it.
            voice = (*found)[(*found)[2].matched ? 2 : 3];
            if (told)
                said.back().second = voice;
        }
    }
    return said;
}

} // namespace test
