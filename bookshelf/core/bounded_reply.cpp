#include "core/bounded_reply.h"

#include "core/flooded_connections.h"
#include "core/network_manager.h"
#include "web/pace_rule.h"
#include "web/packed_body.h"

#include <QSslConfiguration>

#include <algorithm>
#include <limits>

namespace bs {

namespace {

/// What Qt's own thread may hold of an answer before it stops reading from the connection.
constexpr qint64 innerBufferBytes = 256 * 1024;
/// How much is taken from Qt at a step while a body is unpacked.
constexpr qint64 unpackStepBytes = web::PackedBody::stepBytes;
/// What a file's transfer keeps unread when its reader sets no buffer of its own.
constexpr qint64 defaultFileBufferBytes = 4 * 1024 * 1024;
constexpr qint64 unbounded = std::numeric_limits<qint64>::max();

constexpr char unpackFailed[] = "The library's answer could not be unpacked.";
constexpr char cutShort[] = "The library's answer was cut short.";
constexpr char notAsked[] = "The library's answer was packed in a form that was not asked for.";

} // namespace

BoundedReply::BoundedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                           QIODevice* outgoing, Sender send, QObject* parent)
    : QNetworkReply(parent), send_(std::move(send)), first_(request), outgoing_(outgoing) {
    const bool isFile = request.attribute(QNetworkRequest::Attribute(RequestAttribute::FileTransfer)).toBool();
    const QVariant limit = request.attribute(QNetworkRequest::Attribute(RequestAttribute::AnswerLimit));
    limit_ = limit.isValid() ? limit.toLongLong() : isFile ? unbounded : largestAnswerBytes;
    bufferCap_ = isFile ? defaultFileBufferBytes : limit_;
    const QVariant follows = request.attribute(QNetworkRequest::Attribute(RequestAttribute::FollowsRedirects));
    followsRedirects_ =
        (operation == QNetworkAccessManager::GetOperation || operation == QNetworkAccessManager::HeadOperation) &&
        (!follows.isValid() || follows.toBool());
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    open(ReadOnly | Unbuffered);

    dripTimer_.setInterval(std::max(1, NetworkManager::dripWindowMs.load()));
    connect(&dripTimer_, &QTimer::timeout, this, &BoundedReply::judgeDrip);
    if (!isFile) {
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] { stop(AnswerStop::TooSlow); });
        deadline_.start(std::max(1, NetworkManager::answerDeadlineMs.load()));
    }
    sendHop(request, outgoing);
}

BoundedReply::~BoundedReply() {
    // Qt's reply is the manager's child, which the manager deletes with its other children when it goes itself.
    if (inner_) {
        inner_->disconnect(this);
        // A body that the manager made this reply's child, as it does for a POST of bytes, is read by Qt's reply
        // until that goes, which is later: so the body goes with it.
        if (outgoing_ && outgoing_->parent() == this)
            outgoing_->setParent(inner_);
        inner_->abort();
        inner_->deleteLater();
    }
}

void BoundedReply::sendHop(const QNetworkRequest& request, QIODevice* outgoing) {
    QNetworkRequest sent = request;
    // Qt's own following would send every header on; the rule here decides instead.
    sent.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt unpacks what it asked to be packed on its own thread, and all of it at once, so the encodings are asked for
    // here and unpacked by `BodyDecoder`; a file is asked for as it is.
    const bool isFile = request.attribute(QNetworkRequest::Attribute(RequestAttribute::FileTransfer)).toBool();
    sent.setRawHeader("Accept-Encoding", isFile ? "identity" : web::packedCodings);
    inner_ = send_(operation(), sent, outgoing);
    inner_->setReadBufferSize(innerBufferBytes);
    // Each hop's head is judged by the pace rule too, so that one that trickles in ends as a body that drips does.
    windowsWithoutHead_ = 0;
    dripTimer_.start();
    connect(inner_, &QNetworkReply::metaDataChanged, this, &BoundedReply::onInnerMetaData);
    connect(inner_, &QNetworkReply::readyRead, this, &BoundedReply::pump);
    connect(inner_, &QNetworkReply::finished, this, &BoundedReply::onInnerFinished);
    connect(inner_, &QNetworkReply::uploadProgress, this, &QNetworkReply::uploadProgress);
    connect(inner_, &QNetworkReply::sslErrors, this, &QNetworkReply::sslErrors);
    connect(inner_, &QNetworkReply::encrypted, this, &QNetworkReply::encrypted);
    connect(inner_, &QNetworkReply::downloadProgress, this, [this](qint64 received) {
        if (!passingHop_)
            received_ = received;
    });
}

QNetworkRequest BoundedReply::nextHop() const {
    const int status = httpStatusOf(*inner_);
    const QUrl target =
        followsRedirects_ ? redirectTarget(inner_->url(), status, inner_->rawHeader("Location"), hops_ + 1) : QUrl();
    if (target.isEmpty())
        return QNetworkRequest(QUrl());
    QNetworkRequest next = first_;
    next.setUrl(target);
    if (!mayCarryCredentials(first_.url(), target, downgraded_ || isDowngrade(inner_->url(), target))) {
        for (const QByteArray& name : first_.rawHeaderList()) {
            if (!web::passesToAnyOrigin(name.toStdString()))
                next.setRawHeader(name, {});
        }
        // The cookie jar keeps its cookies to their own hosts; one that the request set itself is not sent on.
        next.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Automatic);
    }
    return next;
}

void BoundedReply::onInnerMetaData() {
    if (isFinished())
        return;
    passingHop_ = !nextHop().url().isEmpty();
    if (passingHop_)
        return;
    copyMetaData();
    // Qt may tell of the same headers again; the body goes on as it began.
    if (std::exchange(headersSeen_, true))
        return emit metaDataChanged();
    // A file is asked for as it is, so that its bytes and its length are its own.
    const bool isFile = first_.attribute(QNetworkRequest::Attribute(RequestAttribute::FileTransfer)).toBool();
    const auto codings = web::codingsOf(inner_->rawHeader("Content-Encoding").toStdString(), !isFile);
    if (!codings)
        return refuse(notAsked);
    if (!codings->empty())
        decoder_ = std::make_unique<web::PackedBody>(*codings);
    receivedAtWindow_ = received_;
    // The body's pace is judged on windows of its own.
    dripTimer_.start();
    // A length that the headers state is judged on them, before Qt has taken in any of the body. A packed length past
    // the bound unpacks to more still. The answer to a HEAD states the length of a body that it does not bring.
    if (operation() != QNetworkAccessManager::HeadOperation &&
        inner_->header(QNetworkRequest::ContentLengthHeader).toLongLong() > limit_)
        return stop(AnswerStop::TooLarge);
    emit metaDataChanged();
}

void BoundedReply::copyMetaData() {
    for (const auto& [name, value] : inner_->rawHeaderPairs())
        setRawHeader(name, value);
    for (const QNetworkRequest::Attribute attribute :
         {QNetworkRequest::HttpStatusCodeAttribute, QNetworkRequest::HttpReasonPhraseAttribute,
          QNetworkRequest::RedirectionTargetAttribute, QNetworkRequest::ConnectionEncryptedAttribute,
          QNetworkRequest::SourceIsFromCacheAttribute, QNetworkRequest::HttpPipeliningWasUsedAttribute,
          QNetworkRequest::Http2WasUsedAttribute}) {
        setAttribute(attribute, inner_->attribute(attribute));
    }
    setUrl(inner_->url());
}

void BoundedReply::pump() {
    if (isFinished() || !inner_ || passingHop_)
        return;
    // A connection that failed before any headers has nothing to tell of them.
    if (!headersSeen_ && inner_->error() == NoError)
        onInnerMetaData();
    if (isFinished())
        return;
    const qint64 before = unpacked_;
    while (bufferRoom() > 0) {
        if (pendingInput_.isEmpty() && !(decoder_ && decoder_->holdsMore())) {
            if (!inner_->isOpen() || inner_->bytesAvailable() <= 0)
                break;
            const qint64 take = decoder_ ? unpackStepBytes : bufferRoom();
            pendingInput_ = inner_->read(std::min(take, inner_->bytesAvailable()));
            packedBytesCame_ = packedBytesCame_ || !pendingInput_.isEmpty();
        }
        const qint64 room = std::min(bufferRoom(), limit_ == unbounded ? unbounded : limit_ - unpacked_ + 1);
        QByteArray part;
        if (!decoder_) {
            part = room >= pendingInput_.size() ? std::exchange(pendingInput_, {}) : pendingInput_.left(room);
            pendingInput_.remove(0, pendingInput_.isEmpty() ? 0 : part.size());
        } else {
            std::string input = pendingInput_.toStdString();
            std::string unpacked;
            if (!decoder_->unpack(input, unpacked, static_cast<std::size_t>(std::min(room, unpackStepBytes))))
                return refuse(unpackFailed);
            // What zlib can make nothing of is no part of the body.
            pendingInput_ = unpacked.empty() && input.size() == static_cast<std::size_t>(pendingInput_.size())
                                ? QByteArray()
                                : QByteArray::fromStdString(input);
            part = QByteArray::fromStdString(unpacked);
        }
        unpacked_ += part.size();
        hold(std::move(part));
        if (unpacked_ > limit_)
            return stop(AnswerStop::TooLarge);
    }
    throttled_ = throttled_ || bufferRoom() <= 0;
    if (unpacked_ > before) {
        emit downloadProgress(unpacked_,
                              decoder_ ? -1 : inner_->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        emit readyRead();
    }
    finishIfDone();
}

qint64 BoundedReply::bufferRoom() const {
    return bufferCap_ == unbounded ? unbounded : std::max<qint64>(0, bufferCap_ + 1 - held_);
}

void BoundedReply::hold(QByteArray&& part) {
    if (part.isEmpty())
        return;
    held_ += part.size();
    chunks_.push_back(std::move(part));
}

void BoundedReply::dropHeld() {
    chunks_.clear();
    held_ = 0;
    frontOffset_ = 0;
}

void BoundedReply::onInnerFinished() {
    if (isFinished())
        return;
    if (passingHop_ && inner_->error() == NoError) {
        const QNetworkRequest next = nextHop();
        const QUrl from = inner_->url();
        downgraded_ = downgraded_ || isDowngrade(from, next.url());
        if (!mayCarryCredentials(first_.url(), next.url(), downgraded_))
            setProperty(leftOriginProperty, true);
        ++hops_;
        inner_->disconnect(this);
        inner_->deleteLater();
        passingHop_ = false;
        setUrl(next.url());
        emit redirected(next.url());
        // Whoever was told may have ended the answer there: the next hop then never goes out.
        if (isFinished())
            return;
        return sendHop(next, nullptr);
    }
    innerFinished_ = true;
    if (!headersSeen_ && inner_->error() == NoError)
        onInnerMetaData();
    pump();
    finishIfDone();
}

void BoundedReply::finishIfDone() {
    if (isFinished() || !innerFinished_ || !pendingInput_.isEmpty() || (decoder_ && decoder_->holdsMore()) ||
        (inner_ && inner_->isOpen() && inner_->bytesAvailable() > 0))
        return;
    copyMetaData();
    // A packed body that ends before its codings do was cut short, whatever length its head stated.
    // An answer without a body, such as a 204, may name a coding all the same.
    if (decoder_ && inner_->error() == NoError && !decoder_->ended() && packedBytesCame_)
        return refuse(cutShort);
    finishWith(inner_->error(), inner_->errorString());
}

void BoundedReply::refuse(const char* why) {
    dropHeld();
    pendingInput_ = {};
    if (inner_) {
        inner_->disconnect(this);
        inner_->abort();
    }
    finishWith(UnknownContentError, why);
}

void BoundedReply::judgeDrip() {
    // Qt tells nothing of a head until it has all of it: it must come within two windows, or the server is taken to
    // have stopped answering, however many bytes of it trickle in.
    if (!headersSeen_) {
        if (++windowsWithoutHead_ >= web::windowsForAHead)
            stop(AnswerStop::TooSlow);
        return;
    }
    // A reader that has not taken what came holds the transfer back itself.
    if (!std::exchange(throttled_, false) &&
        !web::keepsPace(static_cast<std::uint64_t>(received_ - receivedAtWindow_),
                        std::chrono::milliseconds(dripTimer_.interval()),
                        static_cast<std::uint64_t>(NetworkManager::dripFloorBytesPerSecond.load())))
        return stop(AnswerStop::TooSlow);
    receivedAtWindow_ = received_;
}

void BoundedReply::stop(AnswerStop reason) {
    if (isFinished())
        return;
    setProperty(answerStopProperty, static_cast<int>(reason));
    // Nothing of it is kept, here or on Qt's thread.
    dropHeld();
    pendingInput_ = {};
    decoder_.reset();
    if (inner_) {
        // Qt's thread would take the abort only once a head that floods in has stopped.
        if (!headersSeen_)
            resetFloodedConnections(inner_->url());
        inner_->disconnect(this);
        inner_->abort();
        inner_->deleteLater();
        inner_ = nullptr;
    }
    finishWith(reason == AnswerStop::TooLarge ? UnknownContentError : TimeoutError, readerTextOf(reason));
}

void BoundedReply::finishWith(QNetworkReply::NetworkError code, const QString& message) {
    if (isFinished())
        return;
    dripTimer_.stop();
    deadline_.stop();
    if (code != NoError)
        setError(code, message);
    setFinished(true);
    if (code != NoError)
        emit errorOccurred(code);
    emit finished();
}

void BoundedReply::abort() {
    if (isFinished())
        return;
    if (inner_) {
        inner_->disconnect(this);
        inner_->abort();
    }
    dropHeld();
    finishWith(OperationCanceledError, "Operation canceled");
}

void BoundedReply::close() {
    abort();
    QNetworkReply::close();
}

qint64 BoundedReply::bytesAvailable() const {
    return held_ + QNetworkReply::bytesAvailable();
}

qint64 BoundedReply::readData(char* data, qint64 maxSize) {
    if (held_ == 0)
        return isFinished() ? -1 : 0;
    qint64 count = 0;
    while (count < maxSize && !chunks_.empty()) {
        const QByteArray& front = chunks_.front();
        const qint64 step = std::min(maxSize - count, front.size() - frontOffset_);
        std::copy_n(front.constData() + frontOffset_, step, data + count);
        count += step;
        frontOffset_ += step;
        if (frontOffset_ == front.size()) {
            chunks_.pop_front();
            frontOffset_ = 0;
        }
    }
    held_ -= count;
    // What waited for room goes on.
    if (!isFinished())
        QMetaObject::invokeMethod(this, &BoundedReply::pump, Qt::QueuedConnection);
    return count;
}

void BoundedReply::setReadBufferSize(qint64 size) {
    QNetworkReply::setReadBufferSize(size);
    if (size > 0)
        bufferCap_ = std::min(size, limit_);
}

void BoundedReply::ignoreSslErrors() {
    if (inner_)
        inner_->ignoreSslErrors();
}

void BoundedReply::sslConfigurationImplementation(QSslConfiguration& configuration) const {
    if (inner_)
        configuration = inner_->sslConfiguration();
}

void BoundedReply::setSslConfigurationImplementation(const QSslConfiguration& configuration) {
    if (inner_)
        inner_->setSslConfiguration(configuration);
}

void BoundedReply::ignoreSslErrorsImplementation(const QList<QSslError>& errors) {
    if (inner_)
        inner_->ignoreSslErrors(errors);
}

} // namespace bs
