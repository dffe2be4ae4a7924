#include "bookshelf/providers/support/provider_test_base.h"
#include "core/download_manager.h"
#include "core/files.h"
#include "core/multi_file_download.h"
#include "core/network_manager.h"
#include "support/http_server.h"
#include "support/process_memory.h"

#include <QElapsedTimer>
#include <malloc.h>

namespace {

using namespace bs;
using test::HttpReply;
using test::HttpRequest;
using testing::ElementsAre;

class Downloads : public test::ProviderTestBase {
protected:
    QString address(const std::string& path) const { return QString::fromStdString(server.url(path)); }
    QString output(const std::string& name) const { return QString::fromStdString(work / name); }

    /// Notes every end signal of the download in `ends`.
    template <class Download>
    Download* watched(Download* download) {
        QObject::connect(download, &FileDownload::downloadComplete, [this] { ends.push_back("complete"); });
        QObject::connect(download, &FileDownload::downloadFailed, [this] { ends.push_back("failed"); });
        QObject::connect(download, &FileDownload::downloadAborted, [this] { ends.push_back("aborted"); });
        return download;
    }

    test::HttpServer server;
    std::vector<std::string> ends;
};

class RetryingDownload : public FileDownload {
public:
    using FileDownload::FileDownload;
    int retries = 0;

private:
    bool ShouldRetry() override { return ++retries > 0; }
    bool VerifyFinishedDownload() override { return file.size() > 0 && retries > 0; }
    void onBeforeStart(QNetworkRequest& request) override { request.setRawHeader("Authorization", "Bearer secret"); }
};

/// Signs each request in itself, as a provider's download does with a session's cookie.
class SignedInDownload : public FileDownload {
public:
    using FileDownload::FileDownload;

private:
    void onBeforeStart(QNetworkRequest& request) override {
        request.setRawHeader("Authorization", "Basic c2VjcmV0");
        request.setRawHeader("Cookie", "signin=s2");
    }
};

TEST_F(Downloads, AnythingButAWholeAnswerFailsOnceAndSaysWhy) {
    const std::string localFile = "file://" + data.write("private", "text").string();
    const HttpReply replies[] = {{.body = std::string(100'000, 'x'), .cutAfter = 50'000},
                                 HttpReply::withStatus(404, "gone"),
                                 HttpReply::withStatus(500),
                                 HttpReply::withStatus(201),
                                 HttpReply::withStatus(202),
                                 HttpReply::redirect(localFile),
                                 {.status = 307, .headers = {{"Location", "ftp://127.0.0.1/book"}}},
                                 HttpReply::withStatus(301),
                                 {.status = 308, .headers = {{"Location", "/book"}}}};
    for (const HttpReply& reply : replies) {
        server.on("GET", "/book", reply);
        ends.clear();
        FileDownload download(address("/book"), output("book"));
        completes(*watched(&download));
        download.abort();
        EXPECT_THAT(ends, ElementsAre("failed")) << reply.status;
        EXPECT_FALSE(download.errorMessage.isEmpty()) << reply.status;
    }
    EXPECT_EQ(server.requests().size(), 8 + 6) << "five redirects are followed";

    server.stop();
    FileDownload unanswered(address("/book"), output("book"));
    EXPECT_FALSE(completes(unanswered));
    EXPECT_FALSE(unanswered.errorMessage.isEmpty());

    // An address that a service gave, but not on the web, is not opened, and the reader is told why.
    for (const QString& elsewhere :
         {"file://" + QString::fromStdString(localFile.substr(7)), QString("ftp://127.0.0.1/book"),
          QString("data:text/plain,book"), QString("book")}) {
        FileDownload download(elsewhere, output("local"));
        EXPECT_FALSE(completes(download)) << qPrintable(elsewhere);
        EXPECT_THAT(download.errorMessage.toStdString(), testing::HasSubstr("not on the web")) << qPrintable(elsewhere);
        EXPECT_FALSE(std::filesystem::exists(work / "local")) << qPrintable(elsewhere);
    }
}

TEST_F(Downloads, EveryRedirectIsFollowedWithAGetAndTheSignInStaysWithTheLibrary) {
    test::HttpServer elsewhere;
    elsewhere.on("GET", "/cdn/book", HttpReply{"book"});
    // Another host name for the other server, as a content delivery network has.
    const std::string cdn =
        QString::fromStdString(elsewhere.url("/cdn/book")).replace("127.0.0.1", "localhost").toStdString();
    for (const int status : {301, 302, 303, 307, 308}) {
        server.on(
            "GET", "/book",
            HttpReply{.status = status, .headers = {{"Location", "at/home"}, {"Set-Cookie", "session=s1; Path=/"}}});
        server.on("GET", "/at/home", HttpReply{.status = status, .headers = {{"Location", cdn}}});
        FileDownload download(address("/book"), output("book"));
        download.token = "secret";
        EXPECT_TRUE(completes(download)) << status;
        EXPECT_EQ(test::readFile(work / "book"), "book") << status;
    }
    for (const HttpRequest& request : server.requests("/at/home")) {
        EXPECT_EQ(request.header("Authorization"), "Bearer secret");
        EXPECT_EQ(request.cookie("session"), "s1");
    }
    ASSERT_EQ(elsewhere.requests().size(), 5);
    for (const HttpRequest& request : elsewhere.requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("Authorization"), "");
    }

    // What a subclass signs a request with stays with the library too.
    server.on("GET", "/book", HttpReply{.status = 302, .headers = {{"Location", "at/home"}}});
    SignedInDownload signedIn(address("/book"), output("book"));
    EXPECT_TRUE(completes(signedIn));
    // The library's host has the jar's cookies in place of the request's own; the other host has none in the jar.
    for (const HttpRequest& request : {server.requests("/book").back(), server.requests("/at/home").back()})
        EXPECT_EQ(request.header("Authorization"), "Basic c2VjcmV0");
    ASSERT_EQ(elsewhere.requests().size(), 6);
    EXPECT_EQ(elsewhere.requests().back().header("Authorization"), "");
    EXPECT_EQ(elsewhere.requests().back().header("Cookie"), "");

    // A name and password in the address are the library's too.
    server.on("GET", "/book", [&](const HttpRequest& request) {
        return request.header("Authorization").empty()
                   ? HttpReply{.status = 401, .headers = {{"WWW-Authenticate", R"(Basic realm="books")"}}}
                   : HttpReply::redirect(cdn);
    });
    QUrl withPassword(address("/book"));
    withPassword.setUserInfo("reader:password");
    FileDownload download(withPassword, output("book"));
    EXPECT_TRUE(completes(download));
    EXPECT_EQ(server.requests("/book").back().header("Authorization"),
              basicAuthorization("reader", "password").toStdString());
    ASSERT_EQ(elsewhere.requests().size(), 7);
    EXPECT_EQ(elsewhere.requests().back().header("Authorization"), "");
}

TEST_F(Downloads, ATransferThatStallsFailsAtTheLimit) {
    NetworkManager::setStallLimit(200);
    server.on("GET", "/book", HttpReply{.body = std::string(100'000, 'x'), .stallAfter = 50'000});
    FileDownload download(address("/book"), output("book"));
    EXPECT_FALSE(completes(*watched(&download)));
    EXPECT_THAT(ends, ElementsAre("failed"));
}

TEST_F(Downloads, ABodyGoesToItsFileAsItArrivesWithinTheLimitsOfABook) {
    constexpr qint64 mib = 1024 * 1024;
    struct Case {
        const char* name;
        HttpReply reply;
        qint64 largestSize;
        const char* says;
    };
    const std::vector<Case> cases{
        // Asked for as it is, the server packs it anyway: that is not the book, which is not unpacked at all.
        {"4 MB packed, 4 GiB unpacked", HttpReply::packedBomb(16 * mib, 256), 64 * mib,
         "The library sent the book packed in a form that was not asked for, so it was not kept. Please try again "
         "later, or tell the library."},
        {"10 GiB with its length",
         {.body = std::string(mib, 'x'), .repeat = 10 * 1024},
         0,
         "more than a book can take"},
    };
    for (const auto& [name, reply, largestSize, says] : cases) {
        SCOPED_TRACE(name);
        server.on("GET", "/book", reply);
        FileDownload download(address("/book"), output("book"));
        if (largestSize > 0)
            download.largestSize = largestSize;
        malloc_trim(0);
        const std::int64_t before = test::statusBytes("VmRSS:");
        test::restartResidentPeak();
        EXPECT_FALSE(completes(download));
        if (test::residentPeakIsMeasured) {
            EXPECT_LT(test::statusBytes("VmHWM:") - before, 64 * mib + test::sanitizerResidentOverhead);
        }
        EXPECT_TRUE(download.errorMessage.contains(says)) << download.errorMessage.toStdString();
        EXPECT_LE(QFileInfo(output("book")).size(), download.largestSize);
    }
    EXPECT_EQ(server.requests("/book").at(0).header("Accept-Encoding"), "identity");

    // Nor is what a book may be, with the length of what was sent: the file is never longer than its answer said.
    server.on("GET", "/book", HttpReply::packedBomb(mib, 3));
    FileDownload packed(address("/book"), output("book"));
    EXPECT_FALSE(completes(packed));
    EXPECT_EQ(QFileInfo(output("book")).size(), 0);
    server.on("GET", "/book", {.body = std::string(mib, 'x')});
    FileDownload plain(address("/book"), output("book"));
    EXPECT_TRUE(completes(plain));
    EXPECT_EQ(QFileInfo(output("book")).size(), mib);
}

TEST_F(Downloads, ADripIsTheLibraryNotAnsweringButASlowBookHasNoDeadline) {
    NetworkManager::dripWindowMs = 400;
    server.on("GET", "/book", HttpReply{.drip = std::chrono::milliseconds(20)});
    QElapsedTimer clock;
    clock.start();
    FileDownload dripped(address("/book"), output("book"));
    EXPECT_FALSE(completes(*watched(&dripped)));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_THAT(ends, ElementsAre("failed"));
    EXPECT_TRUE(dripped.errorMessage.contains("stopped answering")) << dripped.errorMessage.toStdString();

    NetworkManager::dripFloorBytesPerSecond = 1;
    NetworkManager::answerDeadlineMs = 300;
    FileDownload slow(address("/book"), output("book"));
    slow.start();
    clock.restart();
    EXPECT_FALSE(waitUntil([&] { return slow.hasEnded() || clock.elapsed() > 1500; }) && slow.hasEnded());
    slow.abort();
}

TEST_F(Downloads, AFullDiskFails) {
    server.on("GET", "/book", HttpReply{"text"});
    FileDownload download(address("/book"), "/dev/full");
    EXPECT_FALSE(completes(download));
    EXPECT_FALSE(download.errorMessage.isEmpty());
}

TEST_F(Downloads, ABodyStopsAsSoonAsItPassesTheSizeItMustHave) {
    constexpr qint64 margin = 1024 * 1024;
    const std::string block(64 * 1024, 'x');
    // 64 MiB, if nothing stopped it.
    server.on("GET", "/endless", HttpReply{.body = block, .repeat = 1024, .withoutLength = true});
    const struct {
        const char* what;
        qint64 expectedSize;
        qint64 largestSize;
    } cases[] = {{"the file's own size", 100'000, static_cast<qint64>(ust_zip_bookLimits().largestTotal)},
                 {"no size", 0, 3'000'000}};
    for (const auto& [what, expectedSize, largestSize] : cases) {
        FileDownload download(address("/endless"), output("endless"));
        download.expectedSize = expectedSize;
        download.largestSize = largestSize;
        EXPECT_FALSE(completes(download)) << what;
        EXPECT_LT(QFileInfo(output("endless")).size(), std::max(expectedSize, largestSize) + margin) << what;
        EXPECT_FALSE(download.errorMessage.isEmpty()) << what;
    }
}

TEST_F(Downloads, TheServersWholeLengthCountsOverTheFilesOwnSize) {
    const std::string body = "a book of some length, " + std::string(5000, 'b');
    const QByteArray deflated = qCompress(QByteArray::fromStdString(body)).mid(4);
    const struct {
        const char* what;
        HttpReply reply;
        qint64 expectedSize;
        bool completes;
    } cases[] = {
        {"a Content-Length above the file's own size", {.body = body}, 1283, true},
        {"a Content-Length below the file's own size", {.body = body}, 100'000, true},
        {"no Content-Length and the size", {.body = body, .withoutLength = true}, qint64(body.size()), true},
        {"no Content-Length and another size", {.body = body, .withoutLength = true}, 1283, false},
        {"a body packed though it was asked for as it is",
         {.body = deflated.toStdString(), .headers = {{"Content-Encoding", "deflate"}}},
         qint64(body.size()),
         false},
        {"a Content-Range whose total is more than came",
         {.body = body, .headers = {{"Content-Range", "bytes 0-99/100000"}}},
         qint64(body.size()),
         false},
    };
    for (const auto& [what, reply, expectedSize, whole] : cases) {
        server.on("GET", "/book", reply);
        FileDownload download(address("/book"), output("book"));
        download.expectedSize = expectedSize;
        EXPECT_EQ(completes(download), whole) << what;
        if (whole)
            EXPECT_EQ(test::readFile(work / "book"), body) << what;
        else
            EXPECT_FALSE(download.errorMessage.isEmpty()) << what;
    }
}

TEST_F(Downloads, ARetryAndARedirectLeaveOnlyTheLastBodyAndKeepTheTokenAtHome) {
    test::HttpServer other;
    other.on("GET", "/file", HttpReply{"book"});
    server.on("GET", "/a/start", HttpReply::redirect("next"));
    server.on("GET", "/a/next", HttpReply::redirect(other.url("/file")));
    RetryingDownload download(address("/a/start"), output("book"));
    EXPECT_TRUE(completes(download));
    EXPECT_EQ(test::readFile(work / "book"), "book");
    EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer secret");
    ASSERT_EQ(other.requests().size(), 2);
    for (const HttpRequest& request : other.requests())
        EXPECT_EQ(request.header("Authorization"), "");
}

TEST_F(Downloads, AnAbortEndsAWaitForARetryOrForPreparation) {
    server.on("GET", "/book", HttpReply::withStatus(202, "later"));
    RetryingDownload retrying(address("/book"), output("book"));
    watched(&retrying)->start();
    ASSERT_TRUE(waitUntil([&] { return retrying.retries > 0; }));
    retrying.abort();

    BookDownload preparing({}, output("other"), true);
    EXPECT_TRUE(watched(&preparing)->start());
    preparing.abort();
    preparing.onPrefetchComplete(address("/book"), output("other"));
    EXPECT_THAT(ends, ElementsAre("aborted", "aborted"));
    EXPECT_TRUE(qts::isEmptyDir(output("")));
}

TEST_F(Downloads, TheQueueRunsThreeAndGoesOnAfterAborts) {
    const auto gate = std::make_shared<test::Gate>();
    server.on("GET", "/*", HttpReply{.body = "book", .gate = gate});
    DownloadManager manager;
    std::vector<FileDownload*> downloads;
    for (const std::string name : {"0", "1", "2", "3", "4", "5"})
        downloads.push_back(manager.addDownload(watched(new FileDownload(address("/" + name), output(name)))));
    // A download makes its file as it starts.
    EXPECT_EQ(QDir(output("")).entryList(QDir::Files), QStringList({"0", "1", "2"}));

    for (const int index : {3, 4, 0, 1})
        downloads[index]->abort();
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return manager.count() == 0; }));
    EXPECT_THAT(ends, ElementsAre("aborted", "aborted", "aborted", "aborted", "complete", "complete"));
    EXPECT_EQ(QDir(output("")).entryList(QDir::Files), QStringList({"2", "5"}));
}

TEST_F(Downloads, ABookOfManyFilesIsWholeOrGone) {
    server.on("GET", "/*", HttpReply{"part"});
    const auto fetchBook = [&] {
        MultiFileDownload book;
        for (int i = 0; i < 200; ++i)
            book.addFile(address("/" + std::to_string(i)), output(std::to_string(i)), i % 2 * 4);
        completes(*watched(&book));
        return book.progress();
    };
    EXPECT_DOUBLE_EQ(fetchBook(), 1);
    EXPECT_EQ(QDir(output("")).entryList(QDir::Files).size(), 200);

    server.on("GET", "/120", HttpReply::withStatus(404));
    fetchBook();
    EXPECT_TRUE(qts::isEmptyDir(output("")));

    MultiFileDownload empty;
    EXPECT_FALSE(watched(&empty)->start());
    EXPECT_THAT(ends, ElementsAre("complete", "failed", "failed"));
}

/// Goes on without the files that fail, as the books of some libraries may.
class SparingDownload : public MultiFileDownload {
    void OnDownloadFailed(FileDownload* download) override { dropFile(download); }
};

TEST_F(Downloads, ABookKnowsWhetherAllItsFilesArrivedOrAllFailed) {
    server.on("GET", "/*", HttpReply{"part"});
    server.on("GET", "/gone*", HttpReply::withStatus(404));
    const struct {
        std::vector<std::string> paths;
        bool finished;
        bool failed;
    } cases[] = {{{"/a", "/b"}, true, false}, {{"/a", "/gone"}, false, false}, {{"/gone1", "/gone2"}, false, true}};
    for (const auto& [paths, finished, failed] : cases) {
        SparingDownload book;
        for (const std::string& path : paths)
            book.addFile(address(path), output(path.substr(1)), 0);
        EXPECT_FALSE(book.allFinished() || book.allFailed()) << paths.back();
        completes(book);
        EXPECT_EQ(book.allFinished(), finished) << paths.back();
        EXPECT_EQ(book.allFailed(), failed) << paths.back();
    }
}

} // namespace
