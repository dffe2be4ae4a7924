#include "platform/http.h"

#include "platform/desktop.h"
#include "platform/main_thread.h"

#include <glibmm/ustring.h>
#include <libsoup/soup.h>
#include <memory>

namespace lq {
namespace {

/// One request under way. Its own cancellable ends it at the deadline, or when the caller's is cancelled.
struct Exchange {
    Exchange(SoupMessage* sent, const HttpRequest& request, std::function<void(const HttpResponse&)> completion)
        : message(sent, g_object_unref), callers(request.cancellable), done(std::move(completion)) {
        ++running;
        if (callers)
            callersHandler = callers->connect([this] { stop->cancel(); });
        if (request.deadline.count() > 0)
            deadline.start(request.deadline, [this] { stop->cancel(); });
    }
    ~Exchange() {
        --running;
        if (callers)
            callers->disconnect(callersHandler);
    }

    static inline int running = 0;
    std::unique_ptr<SoupMessage, void (*)(void*)> message;
    const Glib::RefPtr<Gio::Cancellable> stop = Gio::Cancellable::create();
    Glib::RefPtr<Gio::Cancellable> callers;
    gulong callersHandler = 0;
    Timer deadline;
    std::function<void(const HttpResponse&)> done;
};

SoupSession* session() {
    static SoupSession* const shared =
        soup_session_new_with_options("timeout", static_cast<unsigned>(httpTimeout.count()), "max-conns-per-host", 6,
                                      "user-agent", "Lumenquill/" LQ_VERSION, nullptr);
    return shared;
}

void onResponse(GObject*, GAsyncResult* result, void* context) {
    const std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(context));
    exchange->deadline.stop();
    HttpResponse response;
    if (GBytes* bytes = soup_session_send_and_read_finish(session(), result, nullptr)) {
        gsize size = 0;
        if (const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size)))
            response.body.assign(data, size);
        g_bytes_unref(bytes);
        response.status = soup_message_get_status(exchange->message.get());
        const auto addHeader = [](const char* name, const char* value, void* to) {
            static_cast<HttpResponse*>(to)->headers[Glib::ustring(name).lowercase()] = value;
        };
        soup_message_headers_foreach(soup_message_get_response_headers(exchange->message.get()), addHeader, &response);
    }
    if (!exchange->callers || !exchange->callers->is_cancelled())
        exchange->done(response);
}

} // namespace

bool sendHttpRequest(const HttpRequest& request, std::function<void(const HttpResponse&)> done) {
    if (!isWebAddress(request.url))
        return false;
    SoupMessage* message = soup_message_new(request.method.c_str(), request.url.c_str());
    if (!message)
        return false;
    for (const auto& [name, value] : request.headers)
        soup_message_headers_append(soup_message_get_request_headers(message), name.c_str(), value.c_str());
    if (!request.headers.empty())
        soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    if (!request.body.empty()) {
        GBytes* body = g_bytes_new(request.body.data(), request.body.size());
        soup_message_set_request_body_from_bytes(message, nullptr, body);
        g_bytes_unref(body);
    }
    auto* exchange = new Exchange(message, request, std::move(done));
    soup_session_send_and_read_async(session(), message, G_PRIORITY_DEFAULT, exchange->stop->gobj(), onResponse,
                                     exchange);
    return true;
}

void finishHttpRequests(std::chrono::milliseconds limit) {
    Timer deadline;
    deadline.start(limit, [] {});
    while (Exchange::running > 0 && deadline.isRunning())
        g_main_context_iteration(nullptr, true);
}

} // namespace lq
