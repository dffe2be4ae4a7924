/// Plays one sound at a time through GStreamer: an effect, a recorded note or a voice sample. It belongs to the main
/// thread, and falls silent when it is destroyed.
#pragma once

#include <giomm/cancellable.h>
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
    /// A recording on the web, such as a library's sample of a book, fetched by the rules of every request and then
    /// played from memory, so that GStreamer fetches nothing itself. False for an address that is not http or https;
    /// an answer that breaks those rules or is no sound is `ended` without a sound.
    bool playFromWeb(const std::string& url);

    void stop();
    /// Also while the recording is being fetched.
    bool isPlaying() const { return pipeline_ != nullptr || fetching_; }

    /// The sound ran out or broke off; not sent for `stop`.
    sigc::signal<void()> ended;

private:
    bool playUri(const std::string& uri);
    bool playBytes(std::string bytes);
    /// A pipeline that plays `uri` once started.
    bool prepare(const std::string& uri);
    bool start();

    _GstElement* pipeline_ = nullptr;
    /// What ends the fetch of a recording from the web.
    Glib::RefPtr<Gio::Cancellable> fetching_;
    unsigned watch_ = 0;
};

} // namespace lq
