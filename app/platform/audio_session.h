/// Watches, while it exists, for the moments at which playback should not go on. It belongs to the main thread.
#pragma once

#include <giomm/cancellable.h>
#include <giomm/dbusconnection.h>

#include <string>

struct pa_context;
struct pa_glib_mainloop;
struct pa_sink_info;

namespace lq {

class AudioSession : public sigc::trackable {
public:
    AudioSession();
    ~AudioSession();
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    /// Whether there is a sound server to talk to.
    bool isAvailable() const;

    /// The computer is about to sleep.
    sigc::signal<void()> interrupted;
    /// The output in use has gone, as when headphones are unplugged.
    sigc::signal<void()> outputLost;

private:
    void watchSleep(Glib::RefPtr<Gio::AsyncResult>& result);
    void onServerReady();
    void askForOutput();
    void onOutput(const pa_sink_info& sink);
    void onSinkRemoved(unsigned index);

    pa_glib_mainloop* loop_;
    pa_context* server_;
    unsigned sinkIndex_;
    std::string port_;

    Glib::RefPtr<Gio::DBus::Connection> systemBus_;
    guint sleepSubscription_ = 0;
};

} // namespace lq
