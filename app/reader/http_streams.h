/// The host streams over HTTP: the resources of a streamed book, and the answers of its library's service. Opening and
/// reading put the calling thread to sleep until the transport answers. Each stream is used by one thread at a time.
#pragma once

#include "books/http_stream_session.h"
#include "reader/host_stream.h"

#include <mutex>
#include <stop_token>

namespace lq {

/// Hears how the streams fare, on the threads that use them.
class StreamObserver {
public:
    virtual ~StreamObserver() = default;

    /// A read has been waiting for a while, or such a read has ended.
    virtual void onBuffering(bool waiting) = 0;
    virtual void onFailure(const std::string& message) = 0;
    virtual void onServerMessage(const std::string& message) = 0;
};

/// Ends the waits that are under way when it is pulled, and none that begin later. Any thread may use it.
class Abandonment {
public:
    std::stop_token current() const;
    void pull();

private:
    mutable std::mutex mutex_;
    std::stop_source source_;
};

/// What the streams of one book share.
struct StreamedBook {
    HTTPStreamSession& session;
    StreamObserver& observer;
    /// Stopped when the book is closed. Every wait then ends at once, and is not reported.
    std::stop_token closed = {};
    std::chrono::milliseconds bufferingNoticeAfter{4'000};
    std::chrono::milliseconds readLimit{12'000};
    /// Generous, since the transport gives up on a silent server by itself.
    std::chrono::milliseconds openLimit{60'000};
    /// Ends the waits of what the engine no longer needs. Such a read gives nothing, and is not reported.
    const Abandonment* abandonment = nullptr;
    /// The "serverEncoding" setting of the book's library, by which its service's answers are read.
    std::string serverEncoding = {};
};

/// Splits each line at its first colon.
HeaderMap headersFrom(std::span<const char* const> lines);

class HTTPGetStream final : public Stream {
public:
    HTTPGetStream(StreamedBook book, std::string url, HeaderMap headers)
        : book_(std::move(book)), url_(std::move(url)), headers_(std::move(headers)) {}
    ~HTTPGetStream() override { close(); }

    bool open() override;
    bool isOpen() const override { return size_ > 0; }
    void close() override;
    bool seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t size() const override { return size_; }
    std::int64_t tell() const override { return position_; }
    std::int64_t read(std::span<char> buffer) override;

private:
    void reportFailure(const std::string& message);

    StreamedBook book_;
    std::string url_;
    HeaderMap headers_;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};

/// Opening sends the request, and fails when no answer comes or the answer refuses the loan. A fault is an answer,
/// whose text also goes to the observer. The engine reads the answer as UTF-8, as the rule for every service's answer
/// reads it. Once the book is closed, the request is sent all the same and opening fails at
/// once.
class HTTPPostStream final : public NSDataReadStream {
public:
    HTTPPostStream(StreamedBook book, std::string url, HeaderMap headers, std::string body)
        : book_(std::move(book)), url_(std::move(url)), headers_(std::move(headers)), body_(std::move(body)) {}

    bool open() override;

private:
    StreamedBook book_;
    std::string url_;
    HeaderMap headers_;
    std::string body_;
};

} // namespace lq
