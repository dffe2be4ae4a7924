#include "app/support/file_server.h"
#include "reader/http_streams.h"
#include "support/goal.h"

#include <thread>

namespace {

using Ranges = test::FileServer::Ranges;

struct Unobserved : lq::StreamObserver {
    void onBuffering(bool) override {}
    void onFailure(const std::string& message) override { throw std::runtime_error(message); }
    void onServerMessage(const std::string&) override {}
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
        stream.read(block);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    goal.atMost("MB fetched for the first 256 KiB", session.bytesHeld() / 1e6, 2);

    double peak = 0;
    while (stream.read(block) > 0) {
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
