/// HTTP transfers whose bodies arrive piece by piece, on a thread of their own and with one jar of cookies, so that
/// nothing here ever waits for the main thread. Every request of the application goes through one of these, which
/// holds the rules that any answer meets: a bound on its body as it is unpacked, a pace below which it counts as no
/// answer, a deadline where the request asks for one, and one rule for redirects. Any thread may call it. Handlers and
/// tasks run on its thread, one at a time and never within the call that gave them.
#pragma once

#include "platform/http.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace lq {

struct ResponseHead {
    int status = 0;
    std::string statusText;
    /// 0 when the server does not say.
    std::int64_t contentLength = 0;
    std::string contentRange;
    /// Without its parameters.
    std::string mimeType;
    /// The Content-Type header as it came, with its parameters; empty without one.
    std::string contentType;
    /// Under their names in lower case.
    std::map<std::string, std::string> headers;

    bool isError() const { return status >= 400; }
};

/// What is to become of the rest of a body.
enum class Flow { Continue, Pause, Stop };

struct TransferError {
    /// Empty when the body was read to its end, or stopped by a handler.
    std::string message;
    /// The server stopped answering: it was silent, it sent less than any real line carries, or the request's
    /// deadline passed.
    bool timedOut = false;
    /// The answer was larger than its request allows, as it said or as it was unpacked.
    bool tooLarge = false;

    explicit operator bool() const { return !message.empty(); }
};

struct TransferHandlers {
    /// The head of the answer that ends the redirects.
    std::function<Flow(const ResponseHead&)> onHead;
    std::function<Flow(std::string_view)> onData;
    /// Called once, however the transfer ends.
    std::function<void(const TransferError&)> onEnd;
    /// May be empty. Told of each redirect that is followed, with its head, before the next hop starts: what is asked
    /// of the transfer from here, such as a cancel, is honoured before that hop goes out.
    std::function<void(const ResponseHead&)> onRedirect;
};

class TransferThread {
public:
    using Id = std::uint64_t;

    struct Options {
        /// A transfer fails when its server says nothing for this long.
        std::chrono::seconds idleLimit = httpTimeout;
        /// Compressed answers are unpacked as they are read, through each coding to its end, and bounded as they are
        /// unpacked. Otherwise every request asks for the bytes themselves, which sizes and ranges count, and an answer
        /// packed all the same is refused.
        bool unpacks = false;
        /// How long an answer may come slower than `leastBytesPerSecond`.
        std::chrono::milliseconds slowWindow = slowAnswerWindow();
    };

    explicit TransferThread(Options options);
    /// Cancels what is under way.
    ~TransferThread();

    /// Only http and https addresses are.
    static bool isFetchable(const std::string& url);

    Id start(HttpRequest request, TransferHandlers handlers);
    void resume(Id transfer);
    void cancel(Id transfer);
    void post(std::function<void()> task);

private:
    class Loop;
    std::unique_ptr<Loop> loop_;
};

} // namespace lq
