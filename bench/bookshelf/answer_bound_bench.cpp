#include "core/http.h"
#include "core/network_manager.h"
#include "support/goal.h"
#include "support/http_server.h"
#include "support/process_memory.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <malloc.h>

namespace {

constexpr std::size_t megabyte = 1024 * 1024;

/// The most resident memory that asking for `path` added, and whether the answer was stopped by its bound.
std::pair<double, bool> peakOf(const test::HttpServer& server, const std::string& path) {
    static int argumentCount = 0;
    static const auto* application = new QCoreApplication(argumentCount, nullptr);
    (void)application;
    malloc_trim(0);
    const double before = static_cast<double>(test::statusBytes("VmRSS:"));
    test::restartResidentPeak();
    bool stopped = false;
    {
        QEventLoop loop;
        const QObject owner;
        bs::whenReplied(bs::httpGet(QUrl(QString::fromStdString(server.url(path)))), const_cast<QObject*>(&owner),
                        [&](const bs::HttpResponse& response) {
                            stopped = response.stopped == bs::AnswerStop::TooLarge;
                            loop.quit();
                        });
        loop.exec();
    }
    return {static_cast<double>(test::statusBytes("VmHWM:")) - before, stopped};
}

} // namespace

LQ_GOAL(AnswerBound) {
    test::HttpServer server;
    // 4 MB on the wire that unpack to 4 GiB, with its length and without; and 4 GiB sent as it is, without a length.
    server.on("GET", "/packed", test::HttpReply::packedBomb(16 * megabyte, 256));
    server.on("GET", "/endless", test::HttpReply::packedBomb(16 * megabyte, 1'000'000, false));
    server.on("GET", "/plain",
              test::HttpReply{.body = std::string(megabyte, 'x'), .repeat = 4096, .withoutLength = true});
    const double bound = static_cast<double>(bs::largestAnswerBytes);
    for (const auto& [path, figure] :
         {std::pair{"/packed", "peak memory of a 4 GiB gzip bomb against the bound"},
          {"/endless", "peak memory of an endless gzip answer against the bound"},
          {"/plain", "peak memory of a 4 GiB answer without a length against the bound"}}) {
        const auto [peak, stopped] = peakOf(server, path);
        if (!stopped)
            qFatal("The answer was not stopped at its bound");
        goal.atMost(figure, peak / bound, 3);
    }
    bs::NetworkManager::shutdown();
}
