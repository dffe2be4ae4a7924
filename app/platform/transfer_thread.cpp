#include "platform/transfer_thread.h"

#include "platform/main_thread.h"

#include <libsoup/soup.h>

#include <array>
#include <atomic>
#include <thread>
#include <unordered_map>
#include <utility>

namespace lq {
namespace {

struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};

template <typename Object>
using Owned = std::unique_ptr<Object, Unref>;

std::string textOf(const char* text) {
    return text ? text : "";
}

TransferError takeError(GError* error) {
    TransferError taken{error->message, g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) != 0};
    g_error_free(error);
    return taken;
}

Owned<SoupMessage> messageFor(const HttpRequest& request) {
    Owned<SoupMessage> message(soup_message_new(request.method.c_str(), request.url.c_str()));
    for (auto [name, value] : request.headers) {
        const bool wellFormed = !name.empty() && name.find_first_of(" \t\r\n:") == std::string::npos &&
                                value.find_first_of("\r\n") == std::string::npos;
        if (wellFormed) {
            soup_message_headers_replace(soup_message_get_request_headers(message.get()), name.c_str(),
                                         g_strstrip(value.data()));
        }
    }
    if (!request.body.empty()) {
        const std::string type =
            textOf(soup_message_headers_get_one(soup_message_get_request_headers(message.get()), "Content-Type"));
        GBytes* body = g_bytes_new(request.body.data(), request.body.size());
        soup_message_set_request_body_from_bytes(message.get(), type.empty() ? nullptr : type.c_str(), body);
        g_bytes_unref(body);
    }
    return message;
}

ResponseHead headOf(SoupMessage* message) {
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    const bool chunked = soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CHUNKED;
    const std::string length = chunked ? "" : textOf(soup_message_headers_get_one(headers, "Content-Length"));
    return {.status = static_cast<int>(soup_message_get_status(message)),
            .statusText = soup_status_get_phrase(soup_message_get_status(message)),
            .contentLength = std::max<std::int64_t>(g_ascii_strtoll(length.c_str(), nullptr, 10), 0),
            .contentRange = textOf(soup_message_headers_get_one(headers, "Content-Range")),
            .mimeType = textOf(soup_message_headers_get_content_type(headers, nullptr)),
            .contentType = textOf(soup_message_headers_get_one(headers, "Content-Type"))};
}

} // namespace

/// Apart from `post`, `end` and `lastId`, all of this belongs to the thread.
class TransferThread::Loop {
public:
    explicit Loop(std::chrono::seconds idleLimit) : thread_([this, idleLimit] { run(idleLimit); }) {}

    ~Loop() { g_main_context_unref(context_); }

    void end() {
        post([this] { ending_ = true; });
        thread_.join();
    }

    void post(std::function<void()> task) { postTo(context_, std::move(task)); }

    void start(Id id, const HttpRequest& request, const TransferHandlers& handlers) {
        if (ending_ || !isFetchable(request.url))
            return handlers.onEnd({"The address cannot be fetched."});
        Exchange& exchange = exchanges_.try_emplace(id, *this, id, handlers, messageFor(request)).first->second;
        soup_session_send_async(session_.get(), exchange.message.get(), G_PRIORITY_DEFAULT, exchange.cancellable.get(),
                                onSent, &exchange);
    }

    void resume(Id id) {
        if (const auto found = exchanges_.find(id); found != exchanges_.end() && found->second.paused)
            proceed(found->second, Flow::Continue);
    }

    void cancel(Id id) {
        if (const auto found = exchanges_.find(id); found != exchanges_.end())
            g_cancellable_cancel(found->second.cancellable.get());
        // A paused transfer learns of it by its next read.
        resume(id);
    }

    std::atomic<Id> lastId = 0;

private:
    struct Exchange {
        Exchange(Loop& owner, Id number, TransferHandlers receiver, Owned<SoupMessage> request)
            : loop(owner), id(number), handlers(std::move(receiver)), message(std::move(request)) {}

        Loop& loop;
        Id id;
        TransferHandlers handlers;
        Owned<SoupMessage> message;
        Owned<GCancellable> cancellable{g_cancellable_new()};
        Owned<GInputStream> body;
        bool paused = false;
        std::array<char, 64 * 1024> piece;
    };

    void run(std::chrono::seconds idleLimit) {
        constexpr int connections = 16;
        g_main_context_push_thread_default(context_);
        session_.reset(soup_session_new_with_options("timeout", static_cast<unsigned>(idleLimit.count()), "max-conns",
                                                     connections, "max-conns-per-host", connections, "user-agent",
                                                     "Lumenquill/" LQ_VERSION, nullptr));
        soup_session_add_feature_by_type(session_.get(), SOUP_TYPE_COOKIE_JAR);
        // Sizes and ranges must count the resource's own bytes, not those of a compressed form.
        soup_session_remove_feature_by_type(session_.get(), SOUP_TYPE_CONTENT_DECODER);

        while (!ending_)
            g_main_context_iteration(context_, true);
        while (!exchanges_.empty()) {
            cancel(exchanges_.begin()->first);
            g_main_context_iteration(context_, true);
        }
        while (g_main_context_iteration(context_, false)) {
        }
        session_.reset();
        g_main_context_pop_thread_default(context_);
    }

    static void onSent(GObject* session, GAsyncResult* result, void* context) {
        auto& exchange = *static_cast<Exchange*>(context);
        GError* error = nullptr;
        exchange.body.reset(soup_session_send_finish(SOUP_SESSION(session), result, &error));
        if (error)
            return exchange.loop.finish(exchange, takeError(error));
        exchange.loop.proceed(exchange, exchange.handlers.onHead(headOf(exchange.message.get())));
    }

    static void onRead(GObject* body, GAsyncResult* result, void* context) {
        auto& exchange = *static_cast<Exchange*>(context);
        GError* error = nullptr;
        const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(body), result, &error);
        if (count <= 0)
            return exchange.loop.finish(exchange, error ? takeError(error) : TransferError{});
        exchange.loop.proceed(exchange, exchange.handlers.onData({exchange.piece.data(), static_cast<gsize>(count)}));
    }

    void proceed(Exchange& exchange, Flow flow) {
        if (flow == Flow::Stop)
            return finish(exchange, {});
        if (g_cancellable_is_cancelled(exchange.cancellable.get()))
            return finish(exchange, {"The transfer was cancelled."});
        exchange.paused = flow == Flow::Pause;
        if (!exchange.paused) {
            g_input_stream_read_async(exchange.body.get(), exchange.piece.data(), exchange.piece.size(),
                                      G_PRIORITY_DEFAULT, exchange.cancellable.get(), onRead, &exchange);
        }
    }

    void finish(Exchange& exchange, const TransferError& error) {
        const auto onEnd = std::move(exchange.handlers.onEnd);
        exchanges_.erase(Id{exchange.id});
        onEnd(error);
        // The thread's end may be waiting for this one.
        g_main_context_wakeup(context_);
    }

    GMainContext* const context_ = g_main_context_new();
    Owned<SoupSession> session_;
    std::unordered_map<Id, Exchange> exchanges_;
    bool ending_ = false;
    std::thread thread_;
};

TransferThread::TransferThread(std::chrono::seconds idleLimit) : loop_(std::make_unique<Loop>(idleLimit)) {}

TransferThread::~TransferThread() {
    // The last handlers may still call this object.
    loop_->end();
}

bool TransferThread::isFetchable(const std::string& url) {
    const std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(
        g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr), g_uri_unref);
    if (!uri || textOf(g_uri_get_host(uri.get())).empty())
        return false;
    const std::string_view scheme = g_uri_get_scheme(uri.get());
    return scheme == "http" || scheme == "https";
}

TransferThread::Id TransferThread::start(HttpRequest request, TransferHandlers handlers) {
    const Id id = ++loop_->lastId;
    post([loop = loop_.get(), id, request = std::move(request), handlers = std::move(handlers)] {
        loop->start(id, request, handlers);
    });
    return id;
}

void TransferThread::resume(Id transfer) {
    post([loop = loop_.get(), transfer] { loop->resume(transfer); });
}

void TransferThread::cancel(Id transfer) {
    post([loop = loop_.get(), transfer] { loop->cancel(transfer); });
}

void TransferThread::post(std::function<void()> task) {
    loop_->post(std::move(task));
}

} // namespace lq
