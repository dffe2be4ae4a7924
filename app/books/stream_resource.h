/// One resource of a streamed book, with the reads that wait for its bytes and the transfers that bring them. The
/// stream session owns it, and holds its lock for every call. Callers are answered on the transfer thread, without that
/// lock.
#pragma once

#include "books/stream_file.h"
#include "platform/transfer_thread.h"

#include <list>
#include <mutex>

namespace lq {

using HeaderMap = std::map<std::string, std::string>;
using OpenCompletion = std::function<void(std::int64_t size)>;
using ReadCompletion = std::function<void(bool success, std::string data, std::string message)>;

enum class ReadStart { NothingToRead = -1, Delivered = 0, Pending = 1 };

struct TransferProgress {
    std::int64_t received = 0;
    std::int64_t expected = 0;
};

/// What the resources of one session share.
struct StreamContext {
    std::mutex& mutex;
    TransferThread& transfers;
    /// Told how many bytes have come into memory. It may trim any resource.
    std::function<void(std::int64_t)> onGrown;
    std::weak_ptr<const TransferProgress> lastFetch = {};
};

class StreamResource : public std::enable_shared_from_this<StreamResource> {
public:
    explicit StreamResource(StreamContext& context) : context_(context) {}

    /// Asks the server for the size and the type. A size of 0 reports failure.
    void open(const HeaderMap& headers, OpenCompletion onComplete);

    /// The bytes of a range within the resource, if they are all in memory.
    std::optional<std::string> readNow(std::int64_t offset, std::int64_t length);
    void readLater(std::int64_t offset, std::int64_t length, ReadCompletion onComplete);

    /// Frees the chunks, but for those that a read waits for or that are being fetched ahead of one.
    void dropData();
    /// Stops the transfers, and fails whoever waits for them.
    void abandon();

    StreamFile file;
    int openStreams = 0;
    /// False once the bytes are in the disk cache, and for bytes that must not get there.
    bool worthStoring = true;

private:
    enum class RangeHeaderType { None, Range, End };

    /// The chunks from `first` up to, but not including, `end`.
    struct Span {
        std::int64_t first = 0;
        std::int64_t end = 0;

        static Span covering(std::int64_t offset, std::int64_t length);
        bool contains(std::int64_t index) const { return first <= index && index < end; }
    };

    struct Request {
        std::int64_t offset;
        std::int64_t length;
        ReadCompletion onComplete;
        int batches = 0;

        Span chunks() const { return Span::covering(offset, length); }
    };

    struct Fetch : TransferProgress {
        TransferThread::Id transfer = 0;
        RangeHeaderType type = RangeHeaderType::None;
        /// What has still to arrive.
        Span chunks;
        /// The beginning of the first of those.
        std::string partial;
        /// The body of an opening that has no size yet.
        bool measures = false;
        bool paused = false;
        bool wasPaused = false;
        std::string failure;
    };

    // Opening
    void onProbeEnded(const ResponseHead& head, const HttpRequest& probe);
    Flow onOpeningHead(Fetch& fetch, const ResponseHead& head);
    void finishOpening();

    // Reading
    void trySatisfy();
    bool trySatisfy(Request& request);
    bool holds(Span chunks) const;
    std::string take(std::int64_t offset, std::int64_t length);
    std::vector<Span> unrequestedRuns(Span chunks) const;
    void readAhead();
    bool isWanted(std::int64_t index) const;
    void fail(Request& request, const std::string& message);

    // Fetching
    void fetchRange(Span chunks);
    void start(HttpRequest request, Fetch fetch);
    Flow onHead(Fetch& fetch, const ResponseHead& head);
    bool isAnswerTo(const Fetch& fetch, const ResponseHead& head) const;
    Flow onData(Fetch& fetch, std::string_view bytes);
    void keepChunk(Fetch& fetch);
    void onEnd(Fetch& fetch, const TransferError& error);
    void cancelFetchesExcept(const Fetch* kept);
    Flow flowOf(Fetch& fetch);

    StreamContext& context_;
    std::vector<OpenCompletion> openings_;
    std::list<Request> requests_;
    std::list<std::shared_ptr<Fetch>> fetches_;
    /// Where the latest read ended.
    std::int64_t readEnd_ = 0;
    /// The server only sends the resource from its beginning. That one transfer is paced to the reads.
    bool ignoresRanges_ = false;
    bool lastFetchFailed_ = false;
};

} // namespace lq
