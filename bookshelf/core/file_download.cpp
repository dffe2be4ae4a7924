#include "core/file_download.h"

#include "core/file_names.h"
#include "core/files.h"
#include "core/network_manager.h"
#include "web/packed_body.h"

namespace bs {

namespace {

constexpr int rejectedRetryMs = 800;
constexpr int acceptedRetryMs = 2000;
constexpr int maxErrorBodyBytes = 64 * 1024;
/// Bounds the memory that a transfer takes when the disk is slower than the network.
constexpr qint64 readBufferBytes = 4 * 1024 * 1024;

/// How far past the length that the file's source gave a body may run before it is stopped; at the end that length
/// decides.
constexpr qint64 expectedSizeMargin = 64 * 1024;

constexpr char webPage[] = "The library sent a web page instead of the book.";
constexpr char packedUnasked[] =
    "The library sent the book packed in a form that was not asked for, so it was not kept. Please try again later, "
    "or tell the library.";
constexpr char notOnTheWeb[] =
    "The library gave an address for the book that is not on the web, so it was not fetched.";

QString broughtTooMuch(qint64 brought, qint64 expected) {
    return QString("The download brought %1 bytes where %2 were expected. Please try again.")
        .arg(brought)
        .arg(expected);
}

/// The whole length that "Content-Range: bytes 0-99/1000" names; 0 when the header is missing or leaves it open.
qint64 completeLengthOf(const QNetworkReply& reply) {
    const QByteArray range = reply.rawHeader("Content-Range");
    const int slash = range.lastIndexOf('/');
    bool isNumber = false;
    const qint64 length = slash < 0 ? 0 : range.mid(slash + 1).trimmed().toLongLong(&isNumber);
    return isNumber && length > 0 ? length : 0;
}

/// The length of the body as it is written; 0 when not known. A body that is unpacked on its way, as a gzip transfer
/// is, has a length of its own.
qint64 bodyLengthOf(const QNetworkReply& reply) {
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return 0;
    const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
    return std::max<qint64>(length, 0);
}

/// A file is asked for as it is: any coding is one that was not asked for, and its answer was refused.
bool isPackedUnasked(const QNetworkReply& reply) {
    return !web::codingsOf(reply.rawHeader("Content-Encoding").toStdString(), false);
}

bool isWebPageType(const QNetworkReply& reply) {
    const QString type = reply.header(QNetworkRequest::ContentTypeHeader).toString().section(';', 0, 0).trimmed();
    return type.compare("text/html", Qt::CaseInsensitive) == 0 ||
           type.compare("application/xhtml+xml", Qt::CaseInsensitive) == 0;
}

/// Markup at the start of a body, past a byte order mark and white space: a page begins with its document type or its
/// root; a served page of any other start says what it is by its type.
bool startsLikeWebPage(const QByteArray& head, bool typedAsPage) {
    QByteArray start = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
    start = start.trimmed().left(16).toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html") || (typedAsPage && start.startsWith('<'));
}

QString refusalOfStatus(int status) {
    if (status == HttpStatus::Unauthorized || status == HttpStatus::Forbidden ||
        status == HttpStatus::ProxyAuthenticationRequired)
        return QString("The library refused the download (error %1). Please sign in again, or ask the library.")
            .arg(status);
    if (status == HttpStatus::NotFound || status == 410)
        return QString("The library no longer has this file (error %1).").arg(status);
    if (status >= HttpStatus::FirstServerError || status == HttpStatus::RequestTimeout ||
        status == HttpStatus::TooManyRequests)
        return QString("The library could not send the book just now (error %1). Please try again later.").arg(status);
    return QString("The library answered the download with error %1.").arg(status);
}

} // namespace

FileDownload::FileDownload() = default;

FileDownload::FileDownload(const QUrl& source, const QString& fileName) : url(source), file(fileName) {}

FileDownload::FileDownload(const QUrl& source) : url(source), writeToFile(false) {}

FileDownload::~FileDownload() {
    releaseReply();
    if (outputReserved_ && !ended_) {
        file.remove();
        qts::removeEmptyFolders(QFileInfo(file.fileName()).path(), madeFolder_);
    }
}

void FileDownload::reserveOutput(const QString& folder, const QString& name, const QString& extension,
                                 const QString& itemId) {
    if (outputReserved_)
        file.remove();
    // A second reservation in a folder that the first made still made it.
    if (madeFolder_.isEmpty()) {
        for (QString missing = QDir::cleanPath(QDir(folder).absolutePath()); !QFileInfo::exists(missing);
             missing = QFileInfo(missing).path())
            madeFolder_ = missing;
    }
    file.setFileName(qts::reserveFile(folder, name, extension, itemId));
    outputReserved_ = !file.fileName().isEmpty();
    if (!outputReserved_)
        qts::removeEmptyFolders(folder, std::exchange(madeFolder_, {}));
}

bool FileDownload::start() {
    if (ended_ || std::exchange(started_, true))
        return false;
    failureRecorded = false;
    // Before the output is opened, so that nothing is made for it.
    if (!isHttpUrl(url)) {
        fail(notOnTheWeb);
        return false;
    }
    if (!openOutput())
        return false;
    QNetworkRequest request = requestFor(url);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", bearerAuthorization(token));
    onBeforeStart(request);
    doStart(request);
    if (!reply) {
        fail();
        return false;
    }
    watchReply();
    return true;
}

void FileDownload::doStart(QNetworkRequest& request) {
    reply = NetworkManager::networkAccessManager()->get(request);
}

void FileDownload::SendRequest(const QUrl& target) {
    releaseReply();
    if (ended_ || !openOutput())
        return;
    QNetworkRequest request = requestFor(target);
    if (!token.isEmpty() && mayCarryCredentials(url, target, downgraded_))
        request.setRawHeader("Authorization", bearerAuthorization(token));
    onBeforeStart(request);
    // Whatever the hook added, a server elsewhere, or any after a step from https to http, learns nothing of the
    // sign-in; the cookie jar keeps its cookies to their own hosts.
    if (!mayCarryCredentials(url, request.url(), downgraded_)) {
        request.setRawHeader("Authorization", {});
        request.setRawHeader("Cookie", {});
    }
    reply = NetworkManager::networkAccessManager()->get(request);
    watchReply();
}

QNetworkRequest FileDownload::requestFor(const QUrl& target) const {
    QNetworkRequest request = withRedirectsShown(makeRequest(target));
    if (!userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    // Followed here, so that each step passes the hooks; a file is asked for unpacked and goes to disk as it arrives.
    if (writeToFile)
        request.setAttribute(QNetworkRequest::Attribute(RequestAttribute::FileTransfer), true);
    return request;
}

bool FileDownload::openOutput() {
    if (!writeToFile)
        return true;
    file.close();
    // Unbuffered, so that a full disk shows at the write that meets it.
    if (file.fileName().isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        failUnlessTold(QString("The book could not be saved on this computer: %1.").arg(file.errorString()));
        return false;
    }
    outputOpened_ = true;
    written_ = 0;
    return true;
}

void FileDownload::watchReply() {
    errorBody.clear();
    if (!clock.isValid())
        clock.start();
    if (writeToFile)
        reply->setReadBufferSize(readBufferBytes);
    // A length past what a book can take is refused on the headers, before the body.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (const QString refusal = refusalOf({}); !refusal.isEmpty() && httpStatusOf(*reply) == HttpStatus::Ok)
            fail(refusal);
    });
    connect(reply, &QNetworkReply::downloadProgress, this, &FileDownload::OnDownloadProgress);
    connect(reply, &QNetworkReply::readyRead, this, &FileDownload::OnDownloadReadyRead);
    connect(reply, &QNetworkReply::finished, this, &FileDownload::OnDownloadFinished);
}

void FileDownload::releaseReply() {
    if (!reply)
        return;
    reply->disconnect(this);
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
    reply = nullptr;
}

void FileDownload::OnDownloadProgress(qint64 bytesReceived, qint64 bytesTotal) {
    // The body of an error or a redirect is not the file.
    if (httpStatusOf(*reply) >= HttpStatus::FirstRedirect)
        return;
    // The server's whole counts, then the file's own size, and a size that is only told where nothing else is known.
    if (const qint64 binding = bindingLength(); binding > 0)
        bytesTotal = binding;
    else if (sizeHint > 0)
        bytesTotal = sizeHint;
    const double fraction =
        bytesTotal > 0 ? std::min(1.0, static_cast<double>(bytesReceived) / static_cast<double>(bytesTotal)) : 0.0;
    reportProgress(fraction, bytesTotal, static_cast<int>(clock.elapsed()));
}

void FileDownload::reportProgress(double fraction, qint64 total, int millisecondsPassed) {
    progress_ = fraction;
    totalSize_ = total;
    if (!ended_ && ShouldReportProgress())
        emit downloadProgress(this, fraction, 0.0, millisecondsPassed, total);
}

void FileDownload::OnDownloadReadyRead() {
    if (!reply->isOpen() || ended_)
        return;
    if (httpStatusOf(*reply) >= HttpStatus::FirstRedirect) {
        errorBody = (errorBody + reply->readAll()).left(maxErrorBodyBytes);
    } else if (writeToFile) {
        const QByteArray bytes = reply->readAll();
        if (const QString refusal = refusalOf(bytes); !refusal.isEmpty())
            return fail(refusal);
        if (file.write(bytes) != bytes.size())
            return fail(file.errorString());
        written_ += bytes.size();
    }
}

QString FileDownload::refusalOf(const QByteArray& bytes) const {
    if (written_ == 0 && !bytes.isEmpty() && expectsBook() && startsLikeWebPage(bytes, isWebPageType(*reply)))
        return webPage;
    const qint64 binding = bindingLength();
    if (serverLength() > largestSize)
        return QString("The library offered %1 bytes, more than a book can take, so it was not downloaded.")
            .arg(serverLength());
    const qint64 limit = serverLength() > 0 ? binding : binding > 0 ? binding + expectedSizeMargin : largestSize;
    const qint64 reached = written_ + bytes.size();
    if (reached <= limit)
        return {};
    if (binding > 0)
        return broughtTooMuch(reached, binding);
    return QString("The download was stopped at %1 bytes, more than a book can take.").arg(written_);
}

void FileDownload::OnDownloadFinished() {
    OnDownloadReadyRead();
    if (ended_)
        return;
    file.close();

    const int status = httpStatusOf(*reply);
    const bool whole = reply->error() == QNetworkReply::NoError;
    if (const AnswerStop stop = answerStopOf(*reply); stop != AnswerStop::None) {
        // It dripped, or brought more than may be held.
        OnHttpError(HttpStatus::None);
        failUnlessTold(stop == AnswerStop::TooSlow ? unanswered() : readerTextOf(stop));
    } else if (!whole && status == HttpStatus::Ok && writeToFile && isPackedUnasked(*reply)) {
        fail(packedUnasked);
    } else if (!whole && status == HttpStatus::Ok && writeToFile) {
        // The body was under way: a dropped connection, a reset, a stall or chunks without their end.
        fail(brokenOff());
    } else if (whole && (status == HttpStatus::Ok || status == HttpStatus::None)) {
        if (const QString wrong = wrongLength(); !wrong.isEmpty())
            fail(wrong);
        else if (VerifyFinishedDownload())
            succeed();
        else
            retryOrFail(rejectedRetryMs, "The library sent something other than the book. Please try again later.");
    } else if (status == HttpStatus::Accepted) {
        retryOrFail(acceptedRetryMs, "The library is still preparing the book. Please try again later.");
    } else if (isFollowedRedirect(status)) {
        followRedirect();
    } else {
        OnHttpError(status == HttpStatus::Ok ? HttpStatus::None : status);
        failUnlessTold(status == HttpStatus::None || status == HttpStatus::Ok ? unanswered() : refusalOfStatus(status));
    }
}

QString FileDownload::unanswered() const {
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        return "The library stopped answering during the download. Please check the connection and try again.";
    return QString("The library could not be reached (%1). Please check the connection and try again.")
        .arg(reply->errorString());
}

qint64 FileDownload::serverLength() const {
    const qint64 total = completeLengthOf(*reply);
    return total > 0 ? total : bodyLengthOf(*reply);
}

qint64 FileDownload::bindingLength() const {
    const qint64 server = serverLength();
    return server > 0 ? server : std::max<qint64>(expectedSize, 0);
}

QString FileDownload::wrongLength() const {
    const qint64 expected = bindingLength();
    if (!writeToFile || expected <= 0 || written_ == expected)
        return {};
    return written_ < expected ? brokenOff() : broughtTooMuch(written_, expected);
}

QString FileDownload::brokenOff() const {
    const qint64 expected = bindingLength();
    const QString part = expected > 0 ? QString("%1 of %2").arg(written_).arg(expected) : QString("%1").arg(written_);
    return QString("The download broke off after %1 bytes. Please try again.").arg(part);
}

void FileDownload::retryOrFail(int delayMs, const char* reason) {
    if (ShouldRetry())
        after(delayMs, [this] {
            downgraded_ = false;
            SendRequest(url);
        });
    else
        failUnlessTold(reason);
}

void FileDownload::followRedirect() {
    const QByteArray location = reply->rawHeader("Location").trimmed();
    const QUrl target = redirectTarget(reply->url(), httpStatusOf(*reply), location, redirectCount + 1);
    const QUrl given = reply->url().resolved(QUrl::fromEncoded(location));
    if (++redirectCount > maxRedirectHops)
        failUnlessTold("The library sent the download from one address to another too many times.");
    else if (location.isEmpty() || !given.isValid())
        failUnlessTold("The library sent the download on without saying where to.");
    else if (target.isEmpty())
        failUnlessTold("The library sent the download on to an address that is not on the web.");
    else {
        downgraded_ = downgraded_ || isDowngrade(reply->url(), target);
        SendRequest(target);
    }
}

void FileDownload::await(QNetworkReply* request, ReplyHandler handler) {
    // After the end, an owner that goes at once stops the request.
    QObject gone;
    whenReplied(request, steps_ ? steps_.get() : &gone, std::move(handler));
}

void FileDownload::after(int msec, std::function<void()> action) {
    if (steps_)
        QTimer::singleShot(msec, steps_.get(), std::move(action));
}

void FileDownload::abort() {
    if (ended_)
        return;
    aborted = true;
    end(&FileDownload::downloadAborted);
}

void FileDownload::fail(const QString& message) {
    if (!ended_ && !message.isEmpty())
        errorMessage = message;
    // The reader is always told something, also where a subclass said nothing.
    if (!ended_ && errorMessage.isEmpty())
        errorMessage = "The download could not be finished. Please try again later.";
    end(&FileDownload::downloadFailed);
}

void FileDownload::failUnlessTold(const QString& reason) {
    fail(errorMessage.isEmpty() ? reason : QString());
}

void FileDownload::succeed() {
    end(&FileDownload::downloadComplete);
}

void FileDownload::discardOutput() {
    if (outputReserved_ || (aborted && outputOpened_))
        file.remove();
    if (outputReserved_)
        qts::removeEmptyFolders(QFileInfo(file.fileName()).path(), madeFolder_);
}

void FileDownload::end(EndSignal signal) {
    if (std::exchange(ended_, true))
        return;
    steps_.reset();
    releaseReply();
    file.close();
    if (signal != &FileDownload::downloadComplete)
        discardOutput();
    emit(this->*signal)(this);
}

} // namespace bs
