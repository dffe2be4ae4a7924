#include "platform/http.h"

#include "platform/configuration.h"
#include "platform/main_thread.h"
#include "platform/transfer_thread.h"

#include <algorithm>
#include <charconv>
#include <memory>

namespace lq {
namespace {

int running = 0;

/// Services' answers may come compressed, and are bounded as they are unpacked.
TransferThread& transfers() {
    // Requests may still end while the process ends.
    static auto* const shared = new TransferThread({.unpacks = true});
    return *shared;
}

/// What one request has received so far. It belongs to the transfer thread until the end, then to the main thread.
struct Answer {
    HttpResponse response;
};

} // namespace

std::chrono::milliseconds slowAnswerWindow() {
    static const std::chrono::milliseconds window = [] {
        const std::string text = configuredValue("network", "slow_answer_seconds");
        double seconds = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        constexpr std::chrono::milliseconds standard{30'000};
        return error == std::errc() && end == text.data() + text.size() && seconds > 0
                   ? std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000))
                   : standard;
    }();
    return window;
}

std::chrono::seconds answerDeadline() {
    constexpr int windows = 4;
    return std::max(std::chrono::seconds(1),
                    std::chrono::duration_cast<std::chrono::seconds>(windows * slowAnswerWindow()));
}

bool sendHttpRequest(const HttpRequest& request, std::function<void(const HttpResponse&)> done) {
    if (!TransferThread::isFetchable(request.url))
        return false;
    HttpRequest sent = request;
    sent.cancellable.reset();
    if (sent.deadline.count() == 0)
        sent.deadline = answerDeadline();

    const auto answer = std::make_shared<Answer>();
    const Glib::RefPtr<Gio::Cancellable> callers = request.cancellable;
    TransferHandlers handlers;
    handlers.onHead = [answer](const ResponseHead& head) {
        answer->response.status = head.status;
        answer->response.headers = head.headers;
        return Flow::Continue;
    };
    handlers.onData = [answer](std::string_view bytes) {
        answer->response.body += bytes;
        return Flow::Continue;
    };
    handlers.onEnd = [answer, callers, done = std::move(done)](const TransferError& error) {
        if (error)
            answer->response = {.timedOut = error.timedOut, .tooLarge = error.tooLarge};
        postToMainThread([answer, callers, done] {
            --running;
            if (!callers || !callers->is_cancelled())
                done(answer->response);
        });
    };
    ++running;
    const TransferThread::Id id = transfers().start(std::move(sent), std::move(handlers));
    if (callers)
        callers->connect([id] { transfers().cancel(id); });
    return true;
}

void finishHttpRequests(std::chrono::milliseconds limit) {
    Timer deadline;
    deadline.start(limit, [] {});
    while (running > 0 && deadline.isRunning())
        g_main_context_iteration(nullptr, true);
}

} // namespace lq
