/// The way back from the reader's browser, for as long as it exists: a listener on a loopback address, or a URL scheme
/// that the desktop hands to this application. It belongs to the main thread.
#pragma once

#include <sigc++/trackable.h>

#include <functional>
#include <memory>
#include <string>

struct _SoupServer;
struct _SoupServerMessage;

namespace lq {

class RedirectReceiver : public sigc::trackable {
public:
    /// Gets an address that came back, and says whether it is the awaited one.
    using Handler = std::function<bool(const std::string& uri)>;

    /// `thanks` is what the browser shows after an accepted loopback redirect.
    RedirectReceiver(const std::string& redirectUri, std::string thanks, Handler handler);

    /// The address to give to the server: port 0 has become a free port. Empty when nothing can come back to it.
    const std::string& uri() const { return uri_; }

    /// For an address with which the desktop opened the application.
    static void deliver(const std::string& uri);

private:
    void listen(const std::string& redirectUri);
    void serve(_SoupServerMessage* message);

    std::string uri_;
    std::string thanks_;
    Handler handler_;
    std::shared_ptr<_SoupServer> server_;
};

} // namespace lq
