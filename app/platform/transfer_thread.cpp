#include "platform/transfer_thread.h"

#include "platform/http_redirect.h"
#include "platform/main_thread.h"
#include "web/pace_rule.h"
#include "web/packed_body.h"

#include <glibmm/ustring.h>
#include <libsoup/soup.h>
#include <ust/gobject_ptr.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

namespace lq {
namespace {

std::string textOf(const char* text) {
    return text ? text : "";
}

TransferError takeError(GError* error) {
    TransferError taken{error->message, g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) != 0};
    g_error_free(error);
    return taken;
}

const TransferError stoppedAnswering{"The server stopped answering.", true};
const TransferError answeredTooMuch{"The server sent more than was asked for.", false, true};
const TransferError packedUnasked{"The server packed its answer in a form that was not asked for."};
const TransferError unpackFailed{"The server's answer could not be unpacked."};
const TransferError cutShort{"The server's answer was cut short."};
const TransferError cancelled{"The transfer was cancelled."};

ust::GObjectPtr<SoupMessage> messageFor(const HttpRequest& request, bool unpacks) {
    ust::GObjectPtr<SoupMessage> message(soup_message_new(request.method.c_str(), request.url.c_str()));
    if (!message)
        return message;
    SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
    for (auto [name, value] : request.headers) {
        const bool wellFormed = !name.empty() && name.find_first_of(" \t\r\n:") == std::string::npos &&
                                value.find_first_of("\r\n") == std::string::npos;
        if (wellFormed)
            soup_message_headers_replace(headers, name.c_str(), g_strstrip(value.data()));
    }
    // Packed answers are unpacked here, through each coding to its end; a file is asked for as it is.
    soup_message_headers_replace(headers, "Accept-Encoding", unpacks ? web::packedCodings : "identity");
    if (!request.body.empty()) {
        const std::string type = textOf(soup_message_headers_get_one(headers, "Content-Type"));
        GBytes* body = g_bytes_new(request.body.data(), request.body.size());
        soup_message_set_request_body_from_bytes(message.get(), type.empty() ? nullptr : type.c_str(), body);
        g_bytes_unref(body);
    }
    // Each redirect is judged by the one rule, which may leave headers behind.
    soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
    return message;
}

ResponseHead headOf(SoupMessage* message) {
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    const bool chunked = soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CHUNKED;
    const std::string length = chunked ? "" : textOf(soup_message_headers_get_one(headers, "Content-Length"));
    ResponseHead head{.status = static_cast<int>(soup_message_get_status(message)),
                      .statusText = soup_status_get_phrase(soup_message_get_status(message)),
                      .contentLength = std::max<std::int64_t>(g_ascii_strtoll(length.c_str(), nullptr, 10), 0),
                      .contentRange = textOf(soup_message_headers_get_one(headers, "Content-Range")),
                      .mimeType = textOf(soup_message_headers_get_content_type(headers, nullptr)),
                      .contentType = textOf(soup_message_headers_get_one(headers, "Content-Type"))};
    const auto addHeader = [](const char* name, const char* value, void* to) {
        static_cast<ResponseHead*>(to)->headers[Glib::ustring(name).lowercase()] = value;
    };
    soup_message_headers_foreach(headers, addHeader, &head);
    return head;
}

/// A GLib timeout on the thread's own loop, removed with its owner.
class LoopTimer {
public:
    LoopTimer() = default;
    ~LoopTimer() { stop(); }
    LoopTimer(const LoopTimer&) = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

    void start(GMainContext* context, std::chrono::milliseconds interval, std::function<void()> task) {
        stop();
        task_ = std::move(task);
        source_ = g_timeout_source_new(static_cast<guint>(std::max<std::int64_t>(interval.count(), 1)));
        g_source_set_callback(
            source_,
            [](void* self) -> gboolean {
                // The task may end the timer's owner, and with it the timer.
                const auto task = static_cast<LoopTimer*>(self)->task_;
                task();
                return G_SOURCE_CONTINUE;
            },
            this, nullptr);
        g_source_attach(source_, context);
    }
    void stop() {
        if (source_) {
            g_source_destroy(source_);
            g_source_unref(source_);
            source_ = nullptr;
        }
    }

private:
    GSource* source_ = nullptr;
    std::function<void()> task_;
};

using Clock = std::chrono::steady_clock;

/// What rings when a transfer has run out of time. Shared by the transfer thread and the watchdog.
struct Alarm {
    std::atomic<bool> rung = false;
    /// The hop that is under way, and whether its head has come.
    std::atomic<int> hop = 0;
    std::atomic<bool> headCame = false;
    std::mutex mutex;
    /// What the hop that is under way is cancelled by.
    GCancellable* cancellable = nullptr;

    ~Alarm() { setCancellable(nullptr); }
    /// A hop that starts after this has rung learns of it by `rung`, which is set before the watchdog cancels.
    void setCancellable(GCancellable* current) {
        const std::scoped_lock lock(mutex);
        if (current)
            g_object_ref(current);
        if (cancellable)
            g_object_unref(cancellable);
        cancellable = current;
    }
};

/// Ends the transfers that have run out of time from a thread of its own: libsoup may keep the transfer thread within
/// one dispatch for as long as a server writes faster than it reads, as with informational answers without end, and
/// a timer of that thread would wait as long. Cancelling is what ends such a read, wherever it is.
class Watchdog {
public:
    Watchdog() : thread_([this](std::stop_token stop) { run(stop); }) {}
    ~Watchdog() { stop(); }

    /// Rings nothing more.
    void stop() {
        {
            const std::scoped_lock lock(mutex_);
            thread_.request_stop();
        }
        woken_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    /// Rings `alarm` at `when`, then calls `rung` from this thread. With a hop, only while that hop's head has yet to
    /// come.
    void ring(const std::shared_ptr<Alarm>& alarm, Clock::time_point when, std::optional<int> hop,
              std::function<void()> rung) {
        const std::scoped_lock lock(mutex_);
        alarms_.emplace(when, Entry{alarm, hop, std::move(rung)});
        woken_.notify_all();
    }

private:
    struct Entry {
        std::weak_ptr<Alarm> alarm;
        std::optional<int> hop;
        std::function<void()> rung;
    };

    void run(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            if (alarms_.empty()) {
                woken_.wait(lock);
                continue;
            }
            if (woken_.wait_until(lock, alarms_.begin()->first) == std::cv_status::no_timeout &&
                Clock::now() < alarms_.begin()->first)
                continue;
            Entry entry = std::move(alarms_.begin()->second);
            alarms_.erase(alarms_.begin());
            const std::shared_ptr<Alarm> alarm = entry.alarm.lock();
            if (!alarm || (entry.hop && (alarm->hop != *entry.hop || alarm->headCame)))
                continue;
            lock.unlock();
            alarm->rung = true;
            {
                const std::scoped_lock cancelling(alarm->mutex);
                if (alarm->cancellable)
                    g_cancellable_cancel(alarm->cancellable);
            }
            entry.rung();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable woken_;
    std::multimap<Clock::time_point, Entry> alarms_;
    std::jthread thread_;
};

} // namespace

/// Apart from `post`, `end` and `lastId`, all of this belongs to the thread.
class TransferThread::Loop {
public:
    explicit Loop(const Options& options) : options_(options), thread_([this] { run(); }) {}

    ~Loop() { g_main_context_unref(context_); }

    void end() {
        post([this] { ending_ = true; });
        thread_.join();
        watchdog_.stop();
    }

    void post(std::function<void()> task) { postTo(context_, std::move(task)); }

    void start(Id id, const HttpRequest& request, const TransferHandlers& handlers) {
        if (ending_ || !isFetchable(request.url))
            return handlers.onEnd({"The address cannot be fetched."});
        Exchange& exchange = exchanges_.try_emplace(id, *this, id, handlers, request).first->second;
        if (request.deadline.count() > 0)
            watchdog_.ring(exchange.alarm, Clock::now() + request.deadline, std::nullopt, [this, id] { overdue(id); });
        send(exchange);
    }

    void resume(Id id) {
        if (const auto found = exchanges_.find(id); found != exchanges_.end() && found->second.paused)
            proceed(found->second, Flow::Continue);
    }

    void cancel(Id id) {
        if (const auto found = exchanges_.find(id); found != exchanges_.end())
            stop(found->second, cancelled);
    }

    std::atomic<Id> lastId = 0;

private:
    struct Exchange {
        Exchange(Loop& owner, Id number, TransferHandlers receiver, const HttpRequest& asked)
            : loop(owner), id(number), handlers(std::move(receiver)), request(asked), trail(asked.url) {}

        Loop& loop;
        Id id;
        TransferHandlers handlers;
        /// As the latest redirect left it.
        HttpRequest request;
        RedirectTrail trail;
        ust::GObjectPtr<SoupMessage> message;
        /// The hop's own: each hop has one.
        ust::GObjectPtr<GCancellable> cancellable;
        ust::GObjectPtr<GInputStream> body;
        bool paused = false;
        /// A send or a read is under way, and its callback is still to come; or the next hop's start.
        bool waiting = false;
        /// How the transfer is to end, once what is under way has been cancelled.
        std::optional<TransferError> verdict;
        std::uint64_t received = 0;
        /// Since the pace was last judged.
        std::uint64_t receivedInWindow = 0;
        LoopTimer pace;
        /// Rung by the watchdog, for the deadline and for each hop's head.
        std::shared_ptr<Alarm> alarm = std::make_shared<Alarm>();
        /// The codings of a packed answer, and what came of it that is still to be unpacked.
        std::unique_ptr<web::PackedBody> packed;
        std::string packedInput;
        bool atEnd = false;
        /// Of the body as it is handed on, unpacked.
        std::uint64_t delivered = 0;
        std::array<char, 64 * 1024> piece;
    };

    void run() {
        constexpr int connections = 16;
        g_main_context_push_thread_default(context_);
        session_.reset(soup_session_new_with_options("timeout", static_cast<unsigned>(options_.idleLimit.count()),
                                                     "max-conns", connections, "max-conns-per-host", connections,
                                                     "user-agent", "Lumenquill/" LQ_VERSION, nullptr));
        soup_session_add_feature_by_type(session_.get(), SOUP_TYPE_COOKIE_JAR);
        // libsoup would end a gzip body at its first member and take one cut short as whole: bodies are unpacked here.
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

    /// Every hop starts here, and goes out only if nothing has ended the transfer: its caller's cancel or its deadline.
    void send(Exchange& exchange) {
        exchange.waiting = false;
        exchange.message = messageFor(exchange.request, options_.unpacks);
        if (!exchange.message)
            return finish(exchange, {"The address cannot be fetched."});
        exchange.cancellable.reset(g_cancellable_new());
        exchange.alarm->setCancellable(exchange.cancellable.get());
        // After the watchdog may see this hop's cancellable: if it rings later still, it cancels it.
        if (const auto ended = cancelledAs(exchange))
            return finish(exchange, *ended);
        const int hop = ++exchange.alarm->hop;
        exchange.alarm->headCame = false;
        // Its head must come within two windows of the pace rule.
        watchdog_.ring(exchange.alarm, Clock::now() + web::windowsForAHead * options_.slowWindow, hop,
                       [this, id = exchange.id] { overdue(id); });
        exchange.pace.stop();
        exchange.waiting = true;
        soup_session_send_async(session_.get(), exchange.message.get(), G_PRIORITY_DEFAULT, exchange.cancellable.get(),
                                onSent, &exchange);
    }

    /// Each window of a body must bring what the least pace would.
    void watchPace(Exchange& exchange) {
        exchange.receivedInWindow = 0;
        exchange.pace.start(context_, options_.slowWindow, [this, &exchange] {
            if (!web::keepsPace(exchange.receivedInWindow, options_.slowWindow))
                return stop(exchange, stoppedAnswering);
            exchange.receivedInWindow = 0;
        });
    }

    /// From the watchdog's thread, once it has cancelled what was under way: a transfer that waits for nothing, as
    /// one that its reader paused, ends here. One that waits for its next hop ends as that hop would start.
    void overdue(Id id) {
        post([this, id] {
            if (const auto found = exchanges_.find(id); found != exchanges_.end() && !found->second.waiting)
                finish(found->second, stoppedAnswering);
        });
    }

    /// How a transfer that was cancelled is to end: by its caller or a rule of its own, or by the watchdog.
    static std::optional<TransferError> cancelledAs(const Exchange& exchange) {
        if (exchange.verdict)
            return exchange.verdict;
        if (exchange.alarm->rung)
            return stoppedAnswering;
        return std::nullopt;
    }

    static void onSent(GObject* session, GAsyncResult* result, void* context) {
        auto& exchange = *static_cast<Exchange*>(context);
        exchange.waiting = false;
        GError* error = nullptr;
        exchange.body.reset(soup_session_send_finish(SOUP_SESSION(session), result, &error));
        if (const auto ended = cancelledAs(exchange)) {
            g_clear_error(&error);
            return exchange.loop.finish(exchange, *ended);
        }
        if (error)
            return exchange.loop.finish(exchange, takeError(error));
        exchange.loop.onAnswered(exchange);
    }

    void onAnswered(Exchange& exchange) {
        // What ended the transfer before its head came was told by `onSent`; what ends it from here is told where it
        // next goes on: as the next hop starts, or before each read of the body.
        exchange.alarm->headCame = true;
        const ResponseHead head = headOf(exchange.message.get());
        const auto location = head.headers.find("location");
        if (location != head.headers.end()) {
            if (auto next = redirected(exchange.request, head.status, location->second, exchange.trail)) {
                // The answer's own body is not read: the connection goes with it.
                g_cancellable_cancel(exchange.cancellable.get());
                exchange.body.reset();
                exchange.request = std::move(*next);
                if (exchange.handlers.onRedirect)
                    exchange.handlers.onRedirect(head);
                // From a task of its own, after whatever was posted as this hop ended.
                exchange.waiting = true;
                return post([this, id = exchange.id] {
                    if (const auto found = exchanges_.find(id); found != exchanges_.end())
                        send(found->second);
                });
            }
        }
        const bool hasBody = exchange.request.method != "HEAD";
        if (hasBody && static_cast<std::uint64_t>(head.contentLength) > exchange.request.mostBytes)
            return finish(exchange, answeredTooMuch);
        const auto encoding = head.headers.find("content-encoding");
        const auto codings = web::codingsOf(encoding == head.headers.end() ? "" : encoding->second, options_.unpacks);
        if (!codings)
            return finish(exchange, packedUnasked);
        if (!codings->empty() && hasBody)
            exchange.packed = std::make_unique<web::PackedBody>(*codings);
        watchPace(exchange);
        proceed(exchange, exchange.handlers.onHead(head));
    }

    static void onRead(GObject* body, GAsyncResult* result, void* context) {
        auto& exchange = *static_cast<Exchange*>(context);
        exchange.waiting = false;
        GError* error = nullptr;
        const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(body), result, &error);
        if (const auto ended = cancelledAs(exchange)) {
            g_clear_error(&error);
            return exchange.loop.finish(exchange, *ended);
        }
        if (count < 0 || error)
            return exchange.loop.finish(exchange, error ? takeError(error) : TransferError{"The answer broke off."});
        exchange.received += static_cast<std::uint64_t>(count);
        exchange.receivedInWindow += static_cast<std::uint64_t>(count);
        if (exchange.packed) {
            exchange.packedInput.append(exchange.piece.data(), static_cast<std::size_t>(count));
            exchange.atEnd = count == 0;
            return exchange.loop.unpackOn(exchange);
        }
        if (count == 0)
            return exchange.loop.finish(exchange, {});
        exchange.delivered += static_cast<std::uint64_t>(count);
        if (exchange.delivered > exchange.request.mostBytes)
            return exchange.loop.finish(exchange, answeredTooMuch);
        exchange.loop.proceed(exchange, exchange.handlers.onData({exchange.piece.data(), static_cast<gsize>(count)}));
    }

    /// Hands on what a packed body holds, a step at a time and bounded as it is unpacked, for as long as its reader
    /// takes it; then reads on. It ends where the body ends, whole only where each of its codings did.
    void unpackOn(Exchange& exchange) {
        for (;;) {
            std::string step;
            if (!exchange.packed->unpack(exchange.packedInput, step, web::PackedBody::stepBytes))
                return finish(exchange, unpackFailed);
            if (step.empty() && !exchange.atEnd)
                return readOn(exchange);
            // An answer without a body, such as a 204, may name a coding all the same.
            if (step.empty())
                return finish(exchange,
                              exchange.packed->ended() || exchange.received == 0 ? TransferError{} : cutShort);
            exchange.delivered += step.size();
            if (exchange.delivered > exchange.request.mostBytes)
                return finish(exchange, answeredTooMuch);
            const Flow flow = exchange.handlers.onData(step);
            if (flow != Flow::Continue || g_cancellable_is_cancelled(exchange.cancellable.get()))
                return proceed(exchange, flow);
        }
    }

    void readOn(Exchange& exchange) {
        exchange.waiting = true;
        g_input_stream_read_async(exchange.body.get(), exchange.piece.data(), exchange.piece.size(), G_PRIORITY_DEFAULT,
                                  exchange.cancellable.get(), onRead, &exchange);
    }

    void proceed(Exchange& exchange, Flow flow) {
        if (flow == Flow::Stop)
            return finish(exchange, {});
        if (const auto ended = cancelledAs(exchange))
            return finish(exchange, *ended);
        const bool wasPaused = std::exchange(exchange.paused, flow == Flow::Pause);
        // A transfer that waits for its reader is not the server's slowness.
        if (exchange.paused)
            exchange.pace.stop();
        else if (wasPaused)
            watchPace(exchange);
        if (!exchange.paused && exchange.packed)
            unpackOn(exchange);
        else if (!exchange.paused)
            readOn(exchange);
    }

    /// From outside the callbacks of the transfer, which may be under way: they end it.
    void stop(Exchange& exchange, const TransferError& error) {
        if (!exchange.waiting)
            return finish(exchange, error);
        if (!exchange.verdict)
            exchange.verdict = error;
        exchange.pace.stop();
        g_cancellable_cancel(exchange.cancellable.get());
    }

    /// The error is taken by value, as it may be the exchange's own verdict. A body that is given up before its end
    /// takes its connection with it as it closes.
    void finish(Exchange& exchange, TransferError error) {
        const auto onEnd = std::move(exchange.handlers.onEnd);
        exchanges_.erase(Id{exchange.id});
        onEnd(error);
        // The thread's end may be waiting for this one.
        g_main_context_wakeup(context_);
    }

    const Options options_;
    GMainContext* const context_ = g_main_context_new();
    Watchdog watchdog_;
    ust::GObjectPtr<SoupSession> session_;
    std::unordered_map<Id, Exchange> exchanges_;
    bool ending_ = false;
    std::thread thread_;
};

TransferThread::TransferThread(Options options) : loop_(std::make_unique<Loop>(options)) {}

TransferThread::~TransferThread() {
    // The last handlers may still call this object.
    loop_->end();
}

bool TransferThread::isFetchable(const std::string& url) {
    const ust::Owned<GUri, g_uri_unref> uri(
        g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr));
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
