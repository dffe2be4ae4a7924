// The transfers that bring a resource's chunks. Addresses and header values can hold tokens, so the log has neither.
#include "books/content_range.h"
#include "books/stream_resource.h"
#include "shell/localization.h"

#include <glib.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace lq {
namespace {

constexpr std::int64_t chunkSize = StreamFile::chunkSize;
/// A resource whose size no answer told is taken whole before it opens, within the memory of a session.
constexpr std::int64_t mostUnmeasuredBytes = std::int64_t{300} << 20;

} // namespace

void StreamResource::fetchRange(Span chunks) {
    const std::int64_t from = chunks.first * chunkSize;
    const bool toTheEnd = chunks.end == file.chunkCount();
    const std::int64_t to = toTheEnd ? file.size : chunks.end * chunkSize;

    Fetch fetch;
    fetch.chunks = chunks;
    fetch.expected = to - from;
    fetch.type = !toTheEnd ? RangeHeaderType::Range : from > 0 ? RangeHeaderType::End : RangeHeaderType::None;

    HttpRequest request;
    request.url = file.url;
    // The handlers take no more than the chunks; the rest of an answer that ignores the range is not read.
    request.mostBytes = std::numeric_limits<std::uint64_t>::max();
    // A closed range asks for one byte more than is kept.
    if (fetch.type != RangeHeaderType::None)
        request.headers = {{"Range", "bytes=" + std::to_string(from) + '-' + (toTheEnd ? "" : std::to_string(to))}};
    g_debug("Downloading %s: %" G_GINT64_FORMAT "-%" G_GINT64_FORMAT, file.localPath.c_str(), from, to);
    start(std::move(request), std::move(fetch));
}

void StreamResource::start(HttpRequest request, Fetch described) {
    const auto fetch = fetches_.emplace_back(std::make_shared<Fetch>(std::move(described)));
    context_.lastFetch = fetch;

    // Only the resource owns a fetch, so news of one that was given up goes nowhere.
    const auto handledBy = [&]<typename Result, typename News>(Result (StreamResource::*handler)(Fetch&, News)) {
        return [this, handler, weak = std::weak_ptr(fetch), &mutex = context_.mutex](News news) -> Result {
            const std::scoped_lock lock(mutex);
            const auto current = weak.lock();
            if (!current)
                return static_cast<Result>(Flow::Stop);
            // Trimming may take the resource from the session meanwhile.
            const auto self = shared_from_this();
            return (this->*handler)(*current, news);
        };
    };
    fetch->transfer = context_.transfers.start(
        std::move(request),
        {handledBy(&StreamResource::onHead), handledBy(&StreamResource::onData), handledBy(&StreamResource::onEnd)});
}

Flow StreamResource::onHead(Fetch& fetch, const ResponseHead& head) {
    constexpr int ok = 200;
    constexpr int partialContent = 206;
    if (head.status != ok && head.status != partialContent)
        g_debug("statusCode should be 200/206, but is %d", head.status);
    if (head.isError()) {
        fetch.failure = file.url + ": " + std::to_string(head.status) + " - " + head.statusText;
        return Flow::Stop;
    }
    if (fetch.measures)
        return onOpeningHead(fetch, head);

    if (!isAnswerTo(fetch, head)) {
        ignoresRanges_ = true;
        cancelFetchesExcept(&fetch);
        if (head.status != ok || !head.contentRange.empty())
            return Flow::Stop;
        // This is the whole resource, so there is no need to ask for it again.
        fetch.type = RangeHeaderType::None;
        fetch.chunks = {0, file.chunkCount()};
        fetch.expected = file.size;
    }
    const std::int64_t total = fetch.type == RangeHeaderType::None
                                   ? head.contentLength
                                   : parseContentRange(head.contentRange).total.value_or(0);
    if (total > 0 && total != file.size) {
        g_debug("Sizes does not add up %" G_GINT64_FORMAT " %" G_GINT64_FORMAT "!", total, file.size);
        worthStoring = false;
    }
    return Flow::Continue;
}

bool StreamResource::isAnswerTo(const Fetch& fetch, const ResponseHead& head) const {
    if (fetch.type == RangeHeaderType::None)
        return true;
    const ContentRange range = parseContentRange(head.contentRange);
    return range.start == fetch.chunks.first * chunkSize &&
           (fetch.type == RangeHeaderType::End || range.end == fetch.chunks.end * chunkSize);
}

Flow StreamResource::onData(Fetch& fetch, std::string_view bytes) {
    // What little follows the last chunk is read too, so that the connection can be used again.
    if (fetch.chunks.first == fetch.chunks.end && std::ssize(bytes) > 1)
        return Flow::Stop;
    fetch.received += std::ssize(bytes);
    if (fetch.measures && fetch.received > mostUnmeasuredBytes) {
        fetch.failure = LocalizedString("streaming-stream_tooLarge");
        return Flow::Stop;
    }
    bool grown = false;
    while (!bytes.empty() && fetch.chunks.first < fetch.chunks.end) {
        const auto length = static_cast<std::size_t>(fetch.measures ? chunkSize : file.chunkLength(fetch.chunks.first));
        const std::string_view piece = bytes.substr(0, length - fetch.partial.size());
        fetch.partial.reserve(length);
        fetch.partial += piece;
        bytes.remove_prefix(piece.size());
        if (fetch.partial.size() == length) {
            keepChunk(fetch);
            grown = true;
        }
    }
    if (grown)
        trySatisfy();
    return fetch.chunks.first == fetch.chunks.end ? Flow::Continue : flowOf(fetch);
}

void StreamResource::keepChunk(Fetch& fetch) {
    const std::int64_t before = file.bytesHeld();
    file.setChunk(fetch.chunks.first++, std::exchange(fetch.partial, {}));
    lastFetchFailed_ = false;
    context_.onGrown(file.bytesHeld() - before);
}

void StreamResource::onEnd(Fetch& fetch, const TransferError& error) {
    if (error) {
        g_debug("error=%s", error.message.c_str());
        fetch.failure = error.timedOut ? LocalizedString("streaming-stream_timeout") : error.message;
    }
    if (fetch.measures && fetch.failure.empty()) {
        file.size = fetch.received;
        fetch.partial.shrink_to_fit();
        if (!fetch.partial.empty())
            keepChunk(fetch);
    }
    fetches_.remove_if([&](const auto& other) { return other.get() == &fetch; });
    if (fetch.measures)
        return finishOpening();

    lastFetchFailed_ = fetch.chunks.first < fetch.chunks.end;
    if (fetch.failure.empty() && fetch.received == 0)
        ignoresRanges_ = true;
    // A server may well hang up on a transfer that stood still, so that one is simply asked for again.
    if (!fetch.failure.empty() && !fetch.wasPaused) {
        requests_.remove_if([&](Request& request) {
            const Span lost{std::max(request.chunks().first, fetch.chunks.first),
                            std::min(request.chunks().end, fetch.chunks.end)};
            const bool affected = lost.first < lost.end && !holds(lost);
            if (affected)
                fail(request, fetch.failure);
            return affected;
        });
    }
    trySatisfy();
}

void StreamResource::cancelFetchesExcept(const Fetch* kept) {
    fetches_.remove_if([&](const auto& fetch) {
        if (fetch.get() != kept)
            context_.transfers.cancel(fetch->transfer);
        return fetch.get() != kept;
    });
}

} // namespace lq
