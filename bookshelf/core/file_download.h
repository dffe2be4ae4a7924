/// One HTTP download of one file, and the base of every download. It ends with exactly one of `downloadComplete`,
/// `downloadFailed` and `downloadAborted`. Its creator or the download manager owns it, on the bookshelf thread, and
/// disposes of it with `deleteLater` once it has ended.
#pragma once

#include "core/debug_output.h"
#include "core/http.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <ust/zip.h>

namespace bs {

class FileDownload : public QObject {
    Q_OBJECT

public:
    FileDownload();
    FileDownload(const QUrl& source, const QString& fileName);
    /// Writes no file: the body stays in `reply` for a subclass to read.
    explicit FileDownload(const QUrl& source);
    ~FileDownload() override;

    /// The fraction received; -1 before the first report.
    virtual double progress() const { return progress_; }
    virtual qint64 totalSize() const { return totalSize_; }
    bool hasEnded() const { return ended_; }

    /// Takes a safe name in `folder` that no other download has (see `qts::reserveFile`) as the output file. Such a
    /// file is removed when the download fails, and so are the folders that it made for it once they are empty.
    void reserveOutput(const QString& folder, const QString& name, const QString& extension, const QString& itemId);
    /// The outermost folder that `reserveOutput` made; empty when it made none. What takes the finished file away
    /// removes it once it is empty (see `qts::removeEmptyFolders`).
    const QString& madeFolder() const { return madeFolder_; }

    /// Ends the download as failed, unless it has ended. Without a message, and none set before, the reader is told
    /// that the download could not be finished.
    void fail(const QString& message = {});

    DebugOutput debugOutput;
    QUrl url;
    /// The output file. After completion its name is that of the book's main file.
    QFile file;
    QString id;
    /// Empty for the engine's default.
    QString userAgent;
    /// A bearer token, sent with every request to the first address's host, never to another one.
    QString token;
    /// Tells the reader why the download failed.
    QString errorMessage;
    /// Set by a subclass that has put its failure into the usage statistics itself.
    bool failureRecorded = false;
    /// The length in bytes that the file's source gave for this file alone, such as a catalogue's size of one link; 0
    /// when it is unknown. Where the server says how long the whole file is (Content-Length, or the total of a
    /// Content-Range), the server's word counts; else a body that ends shorter or longer than this fails.
    qint64 expectedSize = 0;
    /// A length that is only told, such as a publication's size over all its forms. It shows progress where nothing
    /// else gives the whole, and binds nothing.
    qint64 sizeHint = 0;
    /// The most that a body whose length nobody gave may bring; a body that passes it fails at once.
    qint64 largestSize = static_cast<qint64>(ust_zip_bookLimits().largestTotal);

signals:
    void downloadComplete(bs::FileDownload* download);
    void downloadFailed(bs::FileDownload* download);
    void downloadAborted(bs::FileDownload* download);
    /// `secondsPassed` carries milliseconds, and `kbps` is 0.
    void downloadProgress(bs::FileDownload* download, double progress, double kbps, int secondsPassed,
                          qint64 totalSize);

public slots:
    /// False when the download does not begin. It starts only once.
    virtual bool start();
    /// Ends the download as aborted at once, whether it is queued, preparing, waiting to retry or transferring.
    virtual void abort();

protected:
    /// Sees every request before it is sent. When a redirect leads to another host, an Authorization or Cookie header
    /// that it set is taken off again.
    virtual void onBeforeStart(QNetworkRequest&) {}
    /// Sends the first request and sets `reply`; a GET by default.
    virtual void doStart(QNetworkRequest& request);
    /// Accepts or rejects a whole 200 answer. The file is closed by then.
    virtual bool VerifyFinishedDownload() { return true; }
    /// Whether to ask again after a rejected 200 or a 202.
    virtual bool ShouldRetry() { return false; }
    virtual bool ShouldReportProgress() { return true; }
    /// Called before the download fails on a status or a network error; `errorBody` holds what the server said.
    virtual void OnHttpError(int /*statusCode*/) {}
    /// Called once, just before the end signal of a download that failed or was aborted.
    virtual void discardOutput();
    /// Whether the body must be a book, so that a web page in its place fails. A plain file may be anything.
    virtual bool expectsBook() const { return false; }

    /// Sends a follow-up GET into the emptied output file.
    void SendRequest(const QUrl& target);
    /// Ends the download as complete, unless it has ended.
    void succeed();
    void reportProgress(double fraction, qint64 total, int millisecondsPassed);

    /// Hands the reply of a preparing request to `handler`, unless the download has ended by then.
    void await(QNetworkReply* request, ReplyHandler handler);
    /// Runs `action` after a wait, unless the download has ended by then.
    void after(int msec, std::function<void()> action);

    QPointer<QNetworkReply> reply;
    /// The start of the body of an answer that is not a success.
    QByteArray errorBody;
    QElapsedTimer clock;
    /// Redirects followed so far, of any of the statuses that send a request on.
    int redirectCount = 0;
    bool aborted = false;
    bool writeToFile = true;

private:
    using EndSignal = void (FileDownload::*)(FileDownload*);

    QNetworkRequest requestFor(const QUrl& target) const;
    bool openOutput();
    void watchReply();
    void releaseReply();
    void OnDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void OnDownloadReadyRead();
    void OnDownloadFinished();
    /// The length of the whole file as the server gives it; 0 when it does not.
    qint64 serverLength() const;
    /// The length that the file must have; 0 when nobody gave one.
    qint64 bindingLength() const;
    /// Empty when the bytes may be written: the body is no web page in place of a book, and stays within its length.
    QString refusalOf(const QByteArray& bytes) const;
    /// Empty when the file has its binding length, or when nobody gave one.
    QString wrongLength() const;
    /// Why a body that was under way did not end whole.
    QString brokenOff() const;
    /// Asks again after the wait when the subclass wants it, and otherwise fails with `reason`.
    void retryOrFail(int delayMs, const char* reason);
    void followRedirect();
    /// Fails with `reason` unless a subclass has already said why.
    void failUnlessTold(const QString& reason);
    /// Why no answer came.
    QString unanswered() const;
    void end(EndSignal signal);

    /// The context of replies and timers that are awaited; it goes when the download ends.
    std::unique_ptr<QObject> steps_ = std::make_unique<QObject>(nullptr);
    double progress_ = -1;
    qint64 totalSize_ = 0;
    bool started_ = false;
    bool ended_ = false;
    /// The output file was made by this download, so it may be removed.
    bool outputOpened_ = false;
    bool outputReserved_ = false;
    QString madeFolder_;
    /// Bytes of the current body written to the file.
    qint64 written_ = 0;
    /// A redirect stepped from https to http, after which no credential is sent.
    bool downgraded_ = false;
};

} // namespace bs
