/// Whether a screen reader is running, as the accessibility bus says. It belongs to the main thread.
#pragma once

#include <giomm/dbusproxy.h>

namespace lq {

class ScreenReader {
public:
    static ScreenReader& instance();

    bool isRunning() const { return running_; }

    sigc::signal<void()> statusChanged;

private:
    ScreenReader();
    bool readStatus() const;

    Glib::RefPtr<Gio::DBus::Proxy> status_;
    bool running_ = false;
};

} // namespace lq
