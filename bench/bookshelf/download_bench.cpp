#include "core/multi_file_download.h"
#include "providers/cloud_opds/cloud_download.h"
#include "support/folders.h"
#include "support/goal.h"
#include "support/http_server.h"
#include "support/nginx.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <fstream>
#include <limits>

namespace {

constexpr std::size_t megabyte = 1024 * 1024;
constexpr qint64 gigabyte = 1024 * megabyte;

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
    const test::TempFolder served;
    {
        std::ofstream book(served / "book", std::ios::binary);
        const std::string block(megabyte, 'x');
        for (qint64 written = 0; written < gigabyte; written += megabyte)
            book.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    const test::Nginx web({.root = served.path()});
    const test::TempFolder folder;
    const QString address = web.url("/book").c_str();
    const QString file = (folder / "book").c_str();

    const double before = bench::residentBytes();
    double peak = before;
    const auto ownDownload = [&] {
        bs::FileDownload download(address, file);
        QObject::connect(&download, &bs::FileDownload::downloadProgress,
                         [&] { peak = std::max(peak, bench::residentBytes()); });
        run(download);
        if (QFileInfo(file).size() != gigabyte)
            qFatal("The download is not whole");
    };
    const auto curlDownload = [&] {
        if (QProcess::execute("curl", {"--silent", "--fail", "--output", file, address}) != 0)
            qFatal("curl failed");
    };
    // Turn about, so that both meet the disk in the same states.
    double own = std::numeric_limits<double>::max();
    double curl = own;
    for (int round = 0; round < 3; ++round) {
        own = std::min(own, bench::seconds(ownDownload, 1));
        curl = std::min(curl, bench::seconds(curlDownload, 1));
    }
    std::printf("LargeDownload: %.2f s, curl %.2f s\n", own, curl);
    goal.atMost("time for 1 GB from nginx against curl", own / curl, 2);
    goal.atMost("megabytes of memory that it takes", (peak - before) / megabyte, 64);
}

LQ_GOAL(BookOfManyFiles) {
    test::HttpServer server;
    server.on("GET", "/", test::HttpReply{std::string(4096, 'x')});
    const auto secondsFor = [&](int files) {
        return bench::seconds(
            [&] {
                const test::TempFolder folder;
                bs::MultiFileDownload book;
                for (int i = 0; i < files; ++i)
                    book.addFile(server.url().c_str(), (folder / std::to_string(i)).c_str(), 0);
                run(book);
            },
            5);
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
