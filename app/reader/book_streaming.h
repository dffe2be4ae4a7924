/// Serves the engine's HTTP requests for the open book, and tells the reader when the network lets it down. The reader
/// bridge owns it. Its operations belong to the main thread; the streams report to it from the engine's threads.
#pragma once

#include "reader/http_streams.h"

#include <atomic>

namespace lq {

class BookStreaming final : private StreamObserver {
public:
    /// Before a load, with the "serverEncoding" setting of the book's library. Failures are the load's to report until
    /// `enableAlerts`.
    void beginBook(const std::string& bookId, const std::string& serverEncoding);
    void enableAlerts() { alertsEnabled_ = true; }
    /// Wakes every thread that waits for the network, so that the engine can let go of the book at once.
    void endBook();
    /// Ends the waits under way, unreported, as the engine needs their bytes no more. Any thread may call it.
    void abandonWaits() { abandonment_.pull(); }

private:
    StreamedBook currentBook();
    void onBuffering(bool waiting) override;
    void onFailure(const std::string& message) override;
    void onServerMessage(const std::string& message) override;
    void showBuffering(bool shown);
    void showAlert(const std::string& message);

    /// The engine's threads ask for the source's token.
    std::mutex mutex_;
    std::stop_source closed_;
    std::string serverEncoding_;
    Abandonment abandonment_;
    std::atomic<bool> alertsEnabled_ = false;
    bool alertVisible_ = false;
    bool bufferingShown_ = false;
    int waitingReads_ = 0;
};

} // namespace lq
