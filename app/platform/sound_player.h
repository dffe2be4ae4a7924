/// Plays one sound at a time through GStreamer: an effect, a recorded note or a voice sample. It belongs to the main
/// thread, and falls silent when it is destroyed.
#pragma once

#include <sigc++/signal.h>

#include <filesystem>
#include <string>

struct _GstElement;

namespace lq {

class SoundPlayer {
public:
    SoundPlayer() = default;
    ~SoundPlayer() { stop(); }
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    /// Each replaces the sound that is playing. False when the sound cannot be opened.
    bool playFile(const std::filesystem::path& file);
    bool playUri(const std::string& uri);

    void stop();
    bool isPlaying() const { return pipeline_ != nullptr; }

    /// The sound ran out or broke off; not sent for `stop`.
    sigc::signal<void()> ended;

private:
    _GstElement* pipeline_ = nullptr;
    unsigned watch_ = 0;
};

} // namespace lq
