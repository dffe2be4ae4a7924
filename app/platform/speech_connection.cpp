#include "platform/speech_connection.h"

#include "platform/voice_choice.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <sstream>
#include <thread>

namespace lq {
namespace {

/// The server's scales all run from -100 to 100.
int fromPercent(int percent) {
    return std::clamp(percent * 2 - 100, -100, 100);
}

/// Half and twice the pitch are the ends of the scale.
int fromPitch(int percent) {
    return static_cast<int>(std::lround(100 * std::log2(std::clamp(percent, 50, 200) / 100.0)));
}

/// The library writes to its socket plainly, so a server that has gone would end the program.
void blockBrokenPipeSignal() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

/// Each voice is a line such as "249-name<tab>language<tab>variant".
std::vector<SystemVoice> parseVoiceList(const char* reply) {
    constexpr std::string_view voiceLine = "249-";
    std::vector<SystemVoice> voices;
    std::istringstream lines(reply);
    for (std::string line; std::getline(lines, line) && line.starts_with(voiceLine);) {
        std::istringstream fields(line.substr(voiceLine.size()));
        if (SystemVoice voice; std::getline(fields, voice.name, '\t') && std::getline(fields, voice.language, '\t'))
            voices.push_back(std::move(voice));
    }
    return voices;
}

} // namespace

void SpeechConnection::close(SPDConnection* connection) {
    // The library would end its thread of notifications by cancelling it, most often in the middle of a read, which
    // the thread checker cannot follow through a library not built for it. Told to quit, the server closes the
    // connection, and the thread ends by itself at the end of the stream, as it does when the server goes; it closes
    // the stream as it leaves, so that the library's own close only gathers it.
    using namespace std::chrono_literals;
    char* reply = nullptr;
    if (spd_execute_command_with_reply(connection, "QUIT", &reply) == 0) {
        for (const auto limit = std::chrono::steady_clock::now() + 2s;
             __atomic_load_n(&connection->stream, __ATOMIC_ACQUIRE) && std::chrono::steady_clock::now() < limit;)
            std::this_thread::sleep_for(1ms);
    }
    std::free(reply);
    spd_close(connection);
}

bool SpeechConnection::connect() {
    if (connection_)
        return true;
    blockBrokenPipeSignal();
    style_.reset();
    connection_.reset(spd_open("lumenquill", name_.c_str(), nullptr, SPD_MODE_THREADED));
    if (!connection_) {
        g_warning("Cannot reach Speech Dispatcher");
        return false;
    }
    connection_->callback_end = connection_->callback_cancel = callbacks_.ended;
    connection_->callback_im = callbacks_.marked;
    for (const SPDNotification notification : {SPD_END, SPD_CANCEL, SPD_INDEX_MARKS})
        spd_set_notification_on(connection_.get(), notification);
    spd_set_data_mode(connection_.get(), SPD_DATA_SSML);
    return true;
}

bool SpeechConnection::prepare(const SpeechStyle& chosen, std::string_view language) {
    if (!connect())
        return false;
    SpeechStyle style = chosen;
    if (!speaksLanguage(chosen.voice, language))
        style.voice = voiceForLanguage(chosen.voice, language, voices());
    if (style_ == style)
        return true;
    if (!style_ || style_->voice != style.voice)
        chooseVoice(style.voice);
    spd_set_voice_rate(connection_.get(), fromPercent(style.rate));
    spd_set_voice_pitch(connection_.get(), fromPitch(style.pitch));
    spd_set_volume(connection_.get(), fromPercent(style.volume));
    style_ = style;
    return true;
}

void SpeechConnection::chooseVoice(const SystemVoice& voice) {
    // Setting the language also drops the voice chosen before.
    if (!voice.language.empty())
        spd_set_language(connection_.get(), voice.language.c_str());
    if (!voice.name.empty() && std::ranges::count(voices(), voice) > 0)
        spd_set_synthesis_voice(connection_.get(), voice.name.c_str());
}

std::optional<std::size_t> SpeechConnection::say(const std::string& ssml, const SpeechStyle& style,
                                                 std::string_view language, SPDPriority priority) {
    for (int attempt = 0; attempt < 2 && prepare(style, language); ++attempt) {
        if (const int id = spd_say(connection_.get(), priority, ssml.c_str()); id > 0)
            return id;
        connection_.reset();
    }
    return {};
}

void SpeechConnection::cancel() {
    if (connection_)
        spd_cancel(connection_.get());
}

const std::vector<SystemVoice>& SpeechConnection::voices() {
    if (!voices_.empty() || !connect())
        return voices_;
    // The library's own call takes quadratic time, which is many seconds for eSpeak NG's 13,000 voices.
    const std::unique_ptr<char, decltype(&std::free)> reply(
        spd_send_data(connection_.get(), "LIST SYNTHESIS_VOICES\r\n", SPD_WAIT_REPLY), std::free);
    if (reply)
        voices_ = parseVoiceList(reply.get());
    return voices_;
}

} // namespace lq
