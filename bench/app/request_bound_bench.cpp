#include "app/support/unruly_answers.h"
#include "platform/http.h"
#include "support/goal.h"
#include "support/process_memory.h"

#include <glib.h>

namespace {

/// The most resident memory that taking one answer adds to a process of its own, as a cover or a service's answer is
/// taken; the request fails the run unless it ends as `fits` says.
double peakOf(const std::string& url, bool fits) {
    const test::ForkedRun run = test::runForked([&] {
        std::optional<lq::HttpResponse> answer;
        if (!lq::sendHttpRequest({.url = url}, [&](const lq::HttpResponse& response) { answer = response; }))
            return false;
        while (!answer)
            g_main_context_iteration(nullptr, true);
        return fits ? answer->isOk() : answer->tooLarge;
    });
    if (!run.succeeded)
        throw std::runtime_error(url + " did not end as it should");
    return static_cast<double>(run.peak);
}

} // namespace

LQ_GOAL(AnswerBound) {
    test::HttpServer server;
    server.on("GET", "/full", test::HttpReply{std::string(lq::mostAnswerBytes - 4096, 'x')});
    server.on("GET", "/packed", test::gzipBomb(std::uint64_t{4} << 30));
    server.on("GET", "/endless", test::endlessReply());

    const double full = peakOf(server.url("/full"), true);
    goal.atMost("peak memory of an answer of 4 GiB gzip-packed against one of the bound's size",
                peakOf(server.url("/packed"), false) / full, 1.5);
    goal.atMost("peak memory of an endless answer against one of the bound's size",
                peakOf(server.url("/endless"), false) / full, 1.5);
    goal.atMost("peak memory of an answer of the bound's size against the bound",
                full / static_cast<double>(lq::mostAnswerBytes), 4);
}
