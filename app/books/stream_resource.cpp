// Opening and reading. The transfers are in stream_resource_fetch.cpp.
#include "books/stream_resource.h"

#include "books/content_range.h"
#include "shell/localization.h"

#include <glib.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace lq {
namespace {

constexpr int mostBatches = 4;
/// A reader that goes straight on has this many chunks, or up to twice as many, fetched ahead of it.
constexpr std::int64_t readAheadChunks = 4;
constexpr std::int64_t windowChunks = 2 * readAheadChunks;

} // namespace

StreamResource::Span StreamResource::Span::covering(std::int64_t offset, std::int64_t length) {
    return {offset / StreamFile::chunkSize, (offset + length - 1) / StreamFile::chunkSize + 1};
}

void StreamResource::open(const HeaderMap& headers, OpenCompletion onComplete) {
    openings_.push_back(std::move(onComplete));
    if (openings_.size() > 1)
        return;

    const HttpRequest probe{"HEAD", file.url, {headers.begin(), headers.end()}, {}};
    const auto head = std::make_shared<ResponseHead>();
    context_.lastFetch.reset();
    context_.transfers.start(probe, {.onHead =
                                         [head](const ResponseHead& answer) {
                                             *head = answer;
                                             return Flow::Continue;
                                         },
                                     .onData = [](std::string_view) { return Flow::Stop; },
                                     .onEnd =
                                         [weak = weak_from_this(), &mutex = context_.mutex, head, probe](const auto&) {
                                             const std::scoped_lock lock(mutex);
                                             if (const auto self = weak.lock())
                                                 self->onProbeEnded(*head, probe);
                                         }});
}

void StreamResource::onProbeEnded(const ResponseHead& head, const HttpRequest& probe) {
    if (openings_.empty() || !fetches_.empty())
        return;
    if (head.status != 200)
        g_debug("statusCode should be 200, but is %d", head.status);
    if (!head.isError()) {
        file.size =
            head.contentLength > 0 ? head.contentLength : parseContentRange(head.contentRange).total.value_or(0);
        file.mimeType = head.mimeType;
    }
    if (file.size > 0)
        return finishOpening();

    Fetch whole;
    whole.chunks = {0, std::numeric_limits<std::int64_t>::max()};
    whole.measures = true;
    HttpRequest request{"GET", file.url, probe.headers, {}};
    // An answer that tells its size opens the resource at once and is taken only in part; one that does not is
    // bounded by the handlers.
    request.mostBytes = std::numeric_limits<std::uint64_t>::max();
    start(std::move(request), std::move(whole));
}

/// When this answer tells the size, the resource is open at once, and only its beginning is taken.
Flow StreamResource::onOpeningHead(Fetch& fetch, const ResponseHead& head) {
    file.mimeType = head.mimeType;
    if (head.contentLength > 0) {
        file.size = head.contentLength;
        fetch.measures = false;
        fetch.chunks.end = std::min(file.chunkCount(), windowChunks);
        finishOpening();
    }
    return Flow::Continue;
}

void StreamResource::finishOpening() {
    for (OpenCompletion& onComplete : std::exchange(openings_, {}))
        context_.transfers.post([onComplete = std::move(onComplete), size = file.size] { onComplete(size); });
}

std::optional<std::string> StreamResource::readNow(std::int64_t offset, std::int64_t length) {
    if (!holds(Span::covering(offset, length)))
        return {};
    std::string bytes = take(offset, length);
    trySatisfy();
    return bytes;
}

void StreamResource::readLater(std::int64_t offset, std::int64_t length, ReadCompletion onComplete) {
    requests_.push_back({offset, length, std::move(onComplete)});
    trySatisfy();
}

void StreamResource::trySatisfy() {
    for (auto request = requests_.begin(); request != requests_.end();)
        request = trySatisfy(*request) ? requests_.erase(request) : std::next(request);
    for (const auto& fetch : fetches_) {
        if (fetch->paused && flowOf(*fetch) == Flow::Continue)
            context_.transfers.resume(fetch->transfer);
    }
}

/// True when the request has been answered, one way or the other.
bool StreamResource::trySatisfy(Request& request) {
    if (holds(request.chunks())) {
        context_.transfers.post(
            [onComplete = std::move(request.onComplete), bytes = take(request.offset, request.length)]() mutable {
                onComplete(true, std::move(bytes), {});
            });
        return true;
    }
    const std::vector<Span> runs = unrequestedRuns(request.chunks());
    if (runs.empty())
        return false;
    if (++request.batches > mostBatches) {
        fail(request, "Number of retries exceeded.");
        return true;
    }
    if (ignoresRanges_) {
        cancelFetchesExcept(nullptr);
        fetchRange({0, file.chunkCount()});
    } else {
        for (const Span& run : runs)
            fetchRange(run);
    }
    return false;
}

bool StreamResource::holds(Span chunks) const {
    // From the end, which arrives last.
    while (chunks.end > chunks.first && file.hasChunk(chunks.end - 1))
        --chunks.end;
    return chunks.end == chunks.first;
}

std::string StreamResource::take(std::int64_t offset, std::int64_t length) {
    const bool goesStraightOn = offset > 0 && offset == readEnd_;
    readEnd_ = offset + length;
    if (goesStraightOn)
        readAhead();
    return file.read(offset, length);
}

std::vector<StreamResource::Span> StreamResource::unrequestedRuns(Span chunks) const {
    std::vector<Span> runs;
    for (std::int64_t index = chunks.first; index < chunks.end; ++index) {
        const auto brings = [index](const auto& fetch) { return fetch->chunks.contains(index); };
        if (file.hasChunk(index) || std::ranges::any_of(fetches_, brings))
            continue;
        if (runs.empty() || runs.back().end != index)
            runs.push_back({index, index});
        ++runs.back().end;
    }
    return runs;
}

void StreamResource::readAhead() {
    if (ignoresRanges_ || lastFetchFailed_)
        return;
    const std::int64_t next = Span::covering(readEnd_ - 1, 1).end;
    const std::vector<Span> runs = unrequestedRuns({next, std::min(next + windowChunks, file.chunkCount())});
    if (!runs.empty() && runs.front().first < next + readAheadChunks)
        fetchRange(runs.front());
}

bool StreamResource::isWanted(std::int64_t index) const {
    const std::int64_t current = readEnd_ / StreamFile::chunkSize;
    return Span{current, current + windowChunks + 1}.contains(index);
}

/// Only a transfer that cannot be asked for less is ever paused.
Flow StreamResource::flowOf(Fetch& fetch) {
    const std::int64_t next = fetch.chunks.first;
    const auto waitsForMore = [next](const Request& request) { return next < request.chunks().end; };
    fetch.paused = ignoresRanges_ && !isWanted(next) && std::ranges::none_of(requests_, waitsForMore);
    fetch.wasPaused |= fetch.paused;
    return fetch.paused ? Flow::Pause : Flow::Continue;
}

void StreamResource::fail(Request& request, const std::string& message) {
    context_.transfers.post([onComplete = std::move(request.onComplete), message] { onComplete(false, {}, message); });
}

void StreamResource::dropData() {
    file.dropChunksUnless([this](std::int64_t index) {
        const auto needs = [index](const Request& request) { return request.chunks().contains(index); };
        return std::ranges::any_of(requests_, needs) || (!fetches_.empty() && isWanted(index));
    });
}

void StreamResource::abandon() {
    cancelFetchesExcept(nullptr);
    for (Request& request : std::exchange(requests_, {}))
        fail(request, LocalizedString("streaming-stream_connectionIssue"));
    finishOpening();
}

} // namespace lq
