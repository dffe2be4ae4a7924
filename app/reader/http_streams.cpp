#include "reader/http_streams.h"

#include "shell/localization.h"

#include <glib.h>
#include <ust/answer.h>

#include <condition_variable>

namespace lq {
namespace {

using namespace std::chrono_literals;

/// Pages, and the pictures that they take from these streams, are made on threads of their own. Should the main thread
/// read all the same, it waits only briefly, and after a wait in vain not at all for a while, so that the window stays
/// alive.
void waitWithinReason(std::chrono::milliseconds limit, const std::function<bool(std::chrono::milliseconds)>& wait) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds longestOnMainThread = 4s;
    constexpr auto respite = 10s;
    static Clock::time_point respiteEnd;
    if (!g_main_context_is_owner(g_main_context_default()))
        wait(limit);
    else if (Clock::now() >= respiteEnd && !wait(std::min(limit, longestOnMainThread)))
        respiteEnd = Clock::now() + respite;
}

/// Shared by a waiting thread and the transport, so that an answer that comes too late touches nothing of the caller's.
template <typename Value>
class Answer {
public:
    void set(Value value) {
        const std::scoped_lock lock(mutex_);
        value_ = std::move(value);
        arrived_.notify_one();
    }

    std::optional<Value> take(const std::stop_token& stop, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        waitWithinReason(limit, [&](std::chrono::milliseconds time) {
            return arrived_.wait_for(lock, stop, time, [this] { return value_.has_value(); }) || stop.stop_requested();
        });
        return std::move(value_);
    }

private:
    std::mutex mutex_;
    std::condition_variable_any arrived_;
    std::optional<Value> value_;
};

/// Stops when the book is closed, or when what is waited for is abandoned.
class Unwanted {
public:
    explicit Unwanted(const StreamedBook& book)
        : abandoned_(book.abandonment ? book.abandonment->current() : std::stop_token()),
          onClose_(book.closed, Stop{source_}), onAbandon_(abandoned_, Stop{source_}) {}

    std::stop_token token() const { return source_.get_token(); }
    bool stopped() const { return source_.stop_requested(); }

private:
    struct Stop {
        std::stop_source& source;
        void operator()() const { source.request_stop(); }
    };

    std::stop_source source_;
    std::stop_token abandoned_;
    std::stop_callback<Stop> onClose_;
    std::stop_callback<Stop> onAbandon_;
};

struct ReadOutcome {
    bool ok;
    std::string data;
    std::string message;
};

/// None when the answer is no fault; empty when its tags are out of order.
std::optional<std::string> faultTextIn(const std::string& answer) {
    constexpr std::string_view opening = "<faultstring>";
    const std::size_t start = answer.find(opening);
    const std::size_t end = answer.find("</faultstring>");
    if (start == std::string::npos || end == std::string::npos)
        return {};
    return end < start ? "" : answer.substr(start + opening.size(), end - start - opening.size());
}

/// The body of a post's answer, and its Content-Type header.
using PostAnswer = std::pair<std::string, std::string>;

/// Without the XML declaration, which names the encoding of bytes that the text no longer is in. Empty, as no answer
/// is, when there was no memory to read it.
std::string answerText(const PostAnswer& answer, const std::string& serverEncoding) {
    const auto& [body, contentType] = answer;
    std::size_t length = 0;
    const std::unique_ptr<char, decltype(&ust_answer_free)> text(
        ust_answer_toUtf8(body.data(), body.size(), contentType.c_str(), serverEncoding.c_str(), &length),
        ust_answer_free);
    std::string_view read(text ? text.get() : "", length);
    const bool declares = read.starts_with("<?xml") && read.size() > 5 && g_ascii_isspace(read[5]);
    if (const std::size_t end = read.find("?>"); declares && end != std::string_view::npos)
        read.remove_prefix(end + 2);
    return std::string(read);
}

} // namespace

std::stop_token Abandonment::current() const {
    const std::scoped_lock lock(mutex_);
    return source_.get_token();
}

void Abandonment::pull() {
    const std::scoped_lock lock(mutex_);
    std::exchange(source_, {}).request_stop();
}

HeaderMap headersFrom(std::span<const char* const> lines) {
    HeaderMap headers;
    for (const std::string_view line : lines) {
        if (const std::size_t colon = line.find(':'); colon != std::string_view::npos)
            headers[std::string(line.substr(0, colon))] = line.substr(colon + 1);
        else
            g_message("Could not split header: (ignoring) %s", line.data());
    }
    return headers;
}

bool HTTPGetStream::open() {
    if (isOpen())
        return true;
    const Unwanted unwanted(book_);
    const auto answer = std::make_shared<Answer<std::int64_t>>();
    book_.session.getPartialInitResourceWithUrl(url_, headers_, [answer](std::int64_t size) { answer->set(size); });
    size_ = answer->take(unwanted.token(), book_.openLimit).value_or(0);
    if (!isOpen()) {
        book_.session.closeResourceWithUrl(url_);
        if (!unwanted.stopped())
            reportFailure(LocalizedString("streaming-stream_connectionIssue"));
    }
    return isOpen();
}

void HTTPGetStream::close() {
    if (isOpen())
        book_.session.closeResourceWithUrl(url_);
    size_ = 0;
    position_ = 0;
}

bool HTTPGetStream::seek(std::int64_t offset, SeekOrigin origin) {
    position_ = seekTarget(offset, origin);
    return true;
}

std::int64_t HTTPGetStream::read(std::span<char> buffer) {
    if (buffer.empty() || position_ < 0 || position_ >= size_)
        return 0;
    const Unwanted unwanted(book_);
    const auto answer = std::make_shared<Answer<ReadOutcome>>();
    const auto onComplete = [answer](bool ok, std::string data, std::string message) {
        answer->set({ok, std::move(data), std::move(message)});
    };
    if (book_.session.getPartialWithUrl(url_, position_, std::ssize(buffer), onComplete) == ReadStart::NothingToRead)
        onComplete(false, {}, LocalizedString("streaming-stream_connectionIssue"));

    std::optional<ReadOutcome> outcome = answer->take(unwanted.token(), book_.bufferingNoticeAfter);
    if (!outcome && !unwanted.stopped()) {
        book_.observer.onBuffering(true);
        outcome = answer->take(unwanted.token(), book_.readLimit - book_.bufferingNoticeAfter);
        book_.observer.onBuffering(false);
    }
    if (!outcome || !outcome->ok) {
        if (unwanted.stopped())
            return 0;
        // An error, not the end: the engine stops at the clip, where the reader plays on once the library answers,
        // rather than pass over it as a clip without sound before the alert has stopped the sound.
        reportFailure(outcome ? outcome->message : LocalizedString("streaming-stream_timeout"));
        return -1;
    }
    const auto count = static_cast<std::int64_t>(outcome->data.copy(buffer.data(), buffer.size()));
    position_ += count;
    return count;
}

void HTTPGetStream::reportFailure(const std::string& message) {
    if (!book_.closed.stop_requested())
        book_.observer.onFailure(message);
}

bool HTTPPostStream::open() {
    if (data_)
        return false;
    const auto answer = std::make_shared<Answer<PostAnswer>>();
    book_.session.postAllToUrl(url_, headers_, body_, [answer](std::string body, std::string contentType) {
        answer->set({std::move(body), std::move(contentType)});
    });
    // A closed book still logs off from its service, but nobody waits for the answer.
    if (book_.closed.stop_requested())
        return false;
    std::string text =
        answerText(answer->take(book_.closed, book_.openLimit).value_or(PostAnswer()), book_.serverEncoding);
    if (text.empty()) {
        book_.observer.onServerMessage("");
        return false;
    }
    // The engine reads a fault as it reads any answer. Its text is what the reader hears should the book not open.
    if (const auto fault = faultTextIn(text))
        book_.observer.onServerMessage(*fault);
    if (text.find("issueContentResult>false") != std::string::npos)
        return false;
    data_ = std::move(text);
    return true;
}

} // namespace lq
