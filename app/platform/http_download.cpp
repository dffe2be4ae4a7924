#include "platform/http_download.h"

#include "platform/transfer_thread.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace lq {

DownloadOutcome downloadHttp(const HttpRequest& request, std::stop_token stop, const BodyConsumer& consume) {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<DownloadOutcome> outcome;
    std::uint64_t expected = 0;
    bool succeeded = false;

    TransferThread transfers({});
    TransferHandlers handlers;
    handlers.onHead = [&](const ResponseHead& head) {
        succeeded = head.status >= 200 && head.status < 300;
        expected = static_cast<std::uint64_t>(head.contentLength);
        return succeeded ? Flow::Continue : Flow::Stop;
    };
    handlers.onData = [&](std::string_view bytes) {
        if (consume(bytes, expected))
            return Flow::Continue;
        succeeded = false;
        return Flow::Stop;
    };
    handlers.onEnd = [&](const TransferError& error) {
        const std::scoped_lock lock(mutex);
        outcome = DownloadOutcome{succeeded && !error, error.timedOut, error.tooLarge};
        ended.notify_all();
    };
    const TransferThread::Id id = transfers.start(request, std::move(handlers));
    const std::stop_callback cancel(stop, [&transfers, id] { transfers.cancel(id); });
    std::unique_lock lock(mutex);
    ended.wait(lock, [&] { return outcome.has_value(); });
    return *outcome;
}

} // namespace lq
