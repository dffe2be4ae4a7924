#include "app/support/file_server.h"
#include "reader/http_streams.h"
#include "support/goal.h"

#include <thread>

namespace {

using Ranges = test::FileServer::Ranges;

/// A failure says where it struck and after how long a wait, since the transport's idle limit and the stream's own
/// limit give the same message.
struct Unobserved : lq::StreamObserver {
    void onBuffering(bool) override {}
    void onFailure(const std::string& message) override {
        const auto waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - readStart).count();
        throw std::runtime_error(message + " (reading at byte " + std::to_string(position) + ", after " +
                                 std::to_string(waited) + " s)");
    }
    void onServerMessage(const std::string&) override {}

    std::int64_t read(lq::HTTPGetStream& stream, std::span<char> block) {
        position = stream.tell();
        readStart = std::chrono::steady_clock::now();
        return stream.read(block);
    }

    std::int64_t position = 0;
    std::chrono::steady_clock::time_point readStart;
};

/// Reads 400 MB of sound from beginning to end, in the blocks in which the engine reads.
void measureLongSound(bench::Goal& goal, Ranges ranges) {
    const test::FileServer server(ranges);
    resize_file(server.write("long.mp3", ""), 400'000'000);
    const test::TempFolder cache;
    lq::HTTPStreamSession session(cache.path());
    Unobserved observer;
    lq::HTTPGetStream stream({session, observer}, server.url("long.mp3"), {});
    stream.open();

    const double before = bench::residentBytes();
    std::string block(16'384, '\0');
    for (int blocks = 0; blocks < 16; ++blocks)
        observer.read(stream, block);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    goal.atMost("MB fetched for the first 256 KiB", session.bytesHeld() / 1e6, 2);

    double peak = 0;
    while (observer.read(stream, block) > 0) {
        if (stream.tell() % (1 << 20) == 0)
            peak = std::max(peak, bench::residentBytes() - before);
    }
    goal.atMost("memory against the budget", peak / lq::HTTPStreamSession::MaxCacheRam, 1.05);
}

} // namespace

LQ_GOAL(StreamWithRanges) {
    measureLongSound(goal, Ranges::Served);
}

LQ_GOAL(StreamWithoutRanges) {
    measureLongSound(goal, Ranges::Ignored);
}
