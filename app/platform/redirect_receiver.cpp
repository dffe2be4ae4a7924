#include "platform/redirect_receiver.h"

#include "platform/http.h"
#include "platform/request_head.h"

#include <gio/gio.h>
#include <glibmm/main.h>
#include <glibmm/shell.h>
#include <glibmm/utility.h>
#include <ust/gobject_ptr.h>

#include <array>
#include <filesystem>

namespace lq {
namespace {

constexpr char applicationName[] = "Lumenquill";

sigc::signal<void(const std::string&)>& openedWithUri() {
    static sigc::signal<void(const std::string&)> signal;
    return signal;
}

/// A scheme that belongs to another application is left to it.
bool registerScheme(const std::string& scheme) {
    std::error_code error;
    const std::string command = Glib::shell_quote(std::filesystem::read_symlink("/proc/self/exe", error));
    if (const ust::GObjectPtr<GAppInfo> owner(g_app_info_get_default_for_uri_scheme(scheme.c_str())); owner)
        return g_strcmp0(g_app_info_get_name(owner.get()), applicationName) == 0;
    const ust::GObjectPtr<GAppInfo> self(
        g_app_info_create_from_commandline(command.c_str(), applicationName, G_APP_INFO_CREATE_SUPPORTS_URIS, nullptr));
    return self && g_app_info_set_as_default_for_type(self.get(), ("x-scheme-handler/" + scheme).c_str(), nullptr);
}

/// `uri` with another port, and without path, query and fragment when `originOnly`.
std::string withPort(GUri* uri, int port, bool originOnly) {
    const ust::Owned<GUri, g_uri_unref> built(
        g_uri_build(G_URI_FLAGS_ENCODED, g_uri_get_scheme(uri), g_uri_get_userinfo(uri), g_uri_get_host(uri), port,
                    originOnly ? "" : g_uri_get_path(uri), originOnly ? nullptr : g_uri_get_query(uri),
                    originOnly ? nullptr : g_uri_get_fragment(uri)));
    return Glib::convert_return_gchar_ptr_to_stdstring(g_uri_to_string(built.get()));
}

enum Status : int {
    Ok = 200,
    BadRequest = 400,
    MethodNotAllowed = 405,
    RequestTimeout = 408,
    HeadTooLarge = 431,
};

const char* reasonOf(int status) {
    switch (status) {
    case Ok:
        return "OK";
    case MethodNotAllowed:
        return "Method Not Allowed";
    case RequestTimeout:
        return "Request Timeout";
    case HeadTooLarge:
        return "Request Header Fields Too Large";
    default:
        return "Bad Request";
    }
}

} // namespace

/// The port on loopback, and the connections that it is serving. It outlives its receiver until the last of those
/// has had its answer.
class RedirectReceiver::Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(std::string thanks, Handler handler) : thanks_(std::move(thanks)), handler_(std::move(handler)) {}
    ~Listener() {
        if (service_)
            g_object_unref(service_);
    }

    /// The port that it listens on, or 0 when it cannot.
    int open(const std::string& host, int port) {
        service_ = g_socket_service_new();
        const auto family = host == "::1" ? G_SOCKET_FAMILY_IPV6 : G_SOCKET_FAMILY_IPV4;
        GInetAddress* loopback = g_inet_address_new_loopback(family);
        GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
        GSocketAddress* bound = nullptr;
        const bool listening = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                                             G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr);
        g_object_unref(address);
        g_object_unref(loopback);
        if (!listening)
            return 0;
        const int actual = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
        g_object_unref(bound);
        g_signal_connect(service_, "incoming", G_CALLBACK(onIncoming), this);
        g_socket_service_start(service_);
        return actual;
    }

    void setOrigin(std::string origin) { origin_ = std::move(origin); }

    /// No connection more is taken, and none that is under way reaches the handler.
    void close() {
        handler_ = nullptr;
        if (service_) {
            g_socket_service_stop(service_);
            g_socket_listener_close(G_SOCKET_LISTENER(service_));
        }
    }

private:
    struct Visit {
        Visit(std::shared_ptr<Listener> owner, GSocketConnection* accepted)
            : listener(std::move(owner)), connection(G_SOCKET_CONNECTION(g_object_ref(accepted))) {
            ++listener->visits_;
        }
        ~Visit() {
            deadline.disconnect();
            g_object_unref(cancellable);
            g_object_unref(connection);
            --listener->visits_;
        }
        Visit(const Visit&) = delete;
        Visit& operator=(const Visit&) = delete;

        std::shared_ptr<Listener> listener;
        GSocketConnection* connection;
        GCancellable* cancellable = g_cancellable_new();
        std::string head;
        std::array<char, 4096> piece{};
        std::string reply;
        sigc::connection deadline;
        /// The head did not come in time, and what was under way has been cancelled for it.
        bool overdue = false;
        bool answering = false;
    };
    using VisitPtr = std::shared_ptr<Visit>;

    static gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, void* self) {
        auto& listener = *static_cast<Listener*>(self);
        if (listener.visits_ >= mostVisits) {
            g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
            return true;
        }
        const auto visit = std::make_shared<Visit>(listener.shared_from_this(), connection);
        visit->deadline = Glib::signal_timeout().connect(
            [weak = std::weak_ptr(visit)] {
                if (const VisitPtr visit = weak.lock()) {
                    visit->overdue = !visit->answering;
                    g_cancellable_cancel(visit->cancellable);
                }
                return false;
            },
            static_cast<unsigned>(slowAnswerWindow().count()));
        read(visit);
        return true;
    }

    static void read(const VisitPtr& visit) {
        // One byte past the bound tells that the head is too long.
        const std::size_t room = std::min(visit->piece.size(), mostRequestHeadBytes + 1 - visit->head.size());
        g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(visit->connection)), visit->piece.data(),
                                  room, G_PRIORITY_DEFAULT, visit->cancellable, onRead, new VisitPtr(visit));
    }

    static void onRead(GObject* stream, GAsyncResult* result, void* data) {
        const std::unique_ptr<VisitPtr> held(static_cast<VisitPtr*>(data));
        const VisitPtr& visit = *held;
        GError* error = nullptr;
        const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
        if (count < 0) {
            g_error_free(error);
            if (visit->overdue)
                answer(visit, RequestTimeout);
            return;
        }
        visit->head.append(visit->piece.data(), static_cast<std::size_t>(count));
        const RequestHead head = readRequestHead(visit->head);
        switch (head.state) {
        case RequestHead::State::Incomplete:
            if (count == 0)
                return answer(visit, BadRequest);
            if (visit->head.size() > mostRequestHeadBytes)
                return answer(visit, HeadTooLarge);
            return read(visit);
        case RequestHead::State::Malformed:
            return answer(visit, BadRequest);
        case RequestHead::State::Complete:
            break;
        }
        if (head.method != "GET")
            return answer(visit, MethodNotAllowed);
        Listener& listener = *visit->listener;
        // The address is the one that this listener gave out, whatever the request's Host says.
        const bool accepted = listener.handler_ && listener.handler_(listener.origin_ + head.target);
        answer(visit, accepted ? Ok : BadRequest, accepted ? visit->listener->thanks_ : "");
    }

    static void answer(const VisitPtr& visit, int status, const std::string& body = {}) {
        visit->answering = true;
        // What was cancelled for being overdue must not stop the answer that says so.
        g_object_unref(visit->cancellable);
        visit->cancellable = g_cancellable_new();
        visit->reply = "HTTP/1.1 " + std::to_string(status) + ' ' + reasonOf(status) +
                       "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nCache-Control: no-store\r\nConnection: close\r\n" +
                       (status == MethodNotAllowed ? "Allow: GET\r\n" : "") + "\r\n" + body;
        g_output_stream_write_all_async(g_io_stream_get_output_stream(G_IO_STREAM(visit->connection)),
                                        visit->reply.data(), visit->reply.size(), G_PRIORITY_DEFAULT,
                                        visit->cancellable, onAnswered, new VisitPtr(visit));
    }

    static void onAnswered(GObject* stream, GAsyncResult* result, void* data) {
        const std::unique_ptr<VisitPtr> held(static_cast<VisitPtr*>(data));
        g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, nullptr);
        // The answer is all that the browser is to get: the connection ends with it.
        g_io_stream_close(G_IO_STREAM((*held)->connection), nullptr, nullptr);
    }

    std::string thanks_;
    Handler handler_;
    GSocketService* service_ = nullptr;
    /// Scheme, host and port of the address given out.
    std::string origin_;
    int visits_ = 0;
};

RedirectReceiver::RedirectReceiver(const std::string& redirectUri, std::string thanks, Handler handler)
    : handler_(std::move(handler)) {
    const std::string scheme = Glib::convert_const_gchar_ptr_to_stdstring(g_uri_peek_scheme(redirectUri.c_str()));
    if (scheme == "http") {
        listen(redirectUri, std::move(thanks));
    } else if (!scheme.empty() && scheme != "https" && scheme != "file" && registerScheme(scheme)) {
        uri_ = redirectUri;
        openedWithUri().connect(sigc::track_obj([this](const std::string& uri) { handler_(uri); }, *this));
    }
}

RedirectReceiver::~RedirectReceiver() {
    if (listener_)
        listener_->close();
}

void RedirectReceiver::deliver(const std::string& uri) {
    openedWithUri()(uri);
}

void RedirectReceiver::listen(const std::string& redirectUri, std::string thanks) {
    const ust::Owned<GUri, g_uri_unref> asked(g_uri_parse(redirectUri.c_str(), G_URI_FLAGS_ENCODED, nullptr));
    const std::string host = asked && g_uri_get_host(asked.get()) ? g_uri_get_host(asked.get()) : "";
    if (host != "127.0.0.1" && host != "localhost" && host != "::1")
        return;
    listener_ = std::make_shared<Listener>(std::move(thanks), [this](const std::string& uri) { return handler_(uri); });
    const int askedPort = std::max(g_uri_get_port(asked.get()), 0);
    const int port = listener_->open(host, askedPort);
    if (port == 0) {
        listener_->close();
        listener_.reset();
        return;
    }
    listener_->setOrigin(withPort(asked.get(), port, true));
    uri_ = askedPort > 0 ? redirectUri : withPort(asked.get(), port, false);
}

} // namespace lq
