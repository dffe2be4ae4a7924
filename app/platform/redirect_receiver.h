/// The way back from the reader's browser, for as long as it exists: a listener on a loopback address, or a URL scheme
/// that the desktop hands to this application. It belongs to the main thread.
///
/// Anything on the machine may connect to the listener, so what comes is read as input from outside: only the head of a
/// request, at most `mostRequestHeadBytes` of it, which must come whole within the window of the pace rule
/// (`slowAnswerWindow`); a few connections at a time; and a head that is not a GET of HTTP/1 is answered with an error.
#pragma once

#include <sigc++/trackable.h>

#include <functional>
#include <memory>
#include <string>

namespace lq {

class RedirectReceiver : public sigc::trackable {
public:
    /// Gets an address that came back, and says whether it is the awaited one.
    using Handler = std::function<bool(const std::string& uri)>;

    /// `thanks` is what the browser shows after an accepted loopback redirect.
    RedirectReceiver(const std::string& redirectUri, std::string thanks, Handler handler);
    /// Closes the port at once; an answer on its way still reaches the browser.
    ~RedirectReceiver();
    RedirectReceiver(const RedirectReceiver&) = delete;
    RedirectReceiver& operator=(const RedirectReceiver&) = delete;

    /// The address to give to the server: port 0 has become a free port. Empty when nothing can come back to it.
    const std::string& uri() const { return uri_; }

    /// For an address with which the desktop opened the application.
    static void deliver(const std::string& uri);

    /// Connections served at once; any more are closed as they come.
    static constexpr int mostVisits = 16;

private:
    class Listener;

    void listen(const std::string& redirectUri, std::string thanks);

    std::string uri_;
    Handler handler_;
    std::shared_ptr<Listener> listener_;
};

} // namespace lq
