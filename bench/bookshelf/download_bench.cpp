#include "core/multi_file_download.h"
#include "providers/cloud_opds/cloud_download.h"
#include "support/folders.h"
#include "support/goal.h"
#include "support/http_server.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

constexpr std::size_t megabyte = 1024 * 1024;

void run(bs::FileDownload& download) {
    static int argumentCount = 0;
    static const auto* application = new QCoreApplication(argumentCount, nullptr);
    QEventLoop loop;
    QObject::connect(&download, &bs::FileDownload::downloadComplete, &loop, &QEventLoop::quit);
    QObject::connect(&download, &bs::FileDownload::downloadFailed, application, [] { qFatal("The download failed"); });
    download.start();
    loop.exec();
}

} // namespace

LQ_GOAL(LargeDownload) {
    test::HttpServer server;
    server.on("GET", "/", test::HttpReply{.body = std::string(megabyte, 'x'), .repeat = 1024});
    const test::TempFolder folder;
    const QString address = server.url().c_str();
    const QString file = (folder / "book").c_str();

    const double before = bench::residentBytes();
    double peak = before;
    const double own = bench::seconds([&] {
        bs::FileDownload download(address, file);
        QObject::connect(&download, &bs::FileDownload::downloadProgress,
                         [&] { peak = std::max(peak, bench::residentBytes()); });
        run(download);
    });
    const double curl = bench::seconds([&] { QProcess::execute("curl", {"--silent", "--output", file, address}); });
    goal.atMost("time for 1 GB against curl", own / curl, 2);
    goal.atMost("megabytes of memory that it takes", (peak - before) / megabyte, 64);
}

LQ_GOAL(BookOfManyFiles) {
    test::HttpServer server;
    server.on("GET", "/", test::HttpReply{std::string(4096, 'x')});
    const auto secondsFor = [&](int files) {
        return bench::seconds([&] {
            const test::TempFolder folder;
            bs::MultiFileDownload book;
            for (int i = 0; i < files; ++i)
                book.addFile(server.url().c_str(), (folder / std::to_string(i)).c_str(), 0);
            run(book);
        });
    };
    goal.atMost("time for 10 times the files", secondsFor(2000) / secondsFor(200), 15);
}

LQ_GOAL(DriveFile) {
    test::HttpServer server;
    server.on("GET", "/", test::HttpReply{.body = std::string(megabyte, 'x'), .repeat = 500});
    const test::TempFolder folder;
    bs::Content::Book book;
    book.title = "Atlas.pdf";
    bs::ContentProvider::Implementations::CloudDownload download(book, server.url().c_str(), "token",
                                                                 folder.path().c_str());

    const double before = bench::residentBytes();
    double peak = before;
    double reported = 0;
    QObject::connect(&download, &bs::FileDownload::downloadProgress, [&](bs::FileDownload*, double fraction) {
        peak = std::max(peak, bench::residentBytes());
        reported = fraction;
    });
    run(download);
    goal.atMost("megabytes of memory for 500 MB", (peak - before) / megabyte, 64);
    goal.atMost("share never reported as progress", 1 - reported, 0);
}
