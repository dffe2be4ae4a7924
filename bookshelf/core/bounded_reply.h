/// The reply that the engine's access manager hands out for every request on the web. It stands in front of Qt's own
/// reply and is the one place where an answer is bounded: it unpacks a packed body itself, a step at a time, to its
/// end, and stops the answer once the unpacked bytes pass the request's bound, or once its headers state a longer one;
/// it stops an answer that drips, and one that takes longer than its deadline; and it follows the redirects of a GET by
/// one rule. Made by `WebAccessManager`, on the bookshelf thread, and owned as any reply is.
#pragma once

#include "core/http.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include "web/packed_body.h"

#include <deque>
#include <functional>
#include <memory>

namespace bs {

class BoundedReply : public QNetworkReply {
    Q_OBJECT

public:
    /// Sends one request of the chain to Qt; the reply is Qt's own.
    using Sender = std::function<QNetworkReply*(QNetworkAccessManager::Operation, const QNetworkRequest&, QIODevice*)>;

    BoundedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QIODevice* outgoing,
                 Sender send, QObject* parent);
    ~BoundedReply() override;

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;
    void setReadBufferSize(qint64 size) override;
    void ignoreSslErrors() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    void sslConfigurationImplementation(QSslConfiguration& configuration) const override;
    void setSslConfigurationImplementation(const QSslConfiguration& configuration) override;
    void ignoreSslErrorsImplementation(const QList<QSslError>& errors) override;

private:
    void sendHop(const QNetworkRequest& request, QIODevice* outgoing);
    void onInnerMetaData();
    void onInnerFinished();
    /// Takes in and unpacks what Qt holds, as far as the buffer has room.
    void pump();
    /// The next request when the inner reply is a redirect that is followed; an empty address when it is not.
    QNetworkRequest nextHop() const;
    void copyMetaData();
    void judgeDrip();
    void stop(AnswerStop reason);
    void finishWith(QNetworkReply::NetworkError code, const QString& message);
    void finishIfDone();
    /// Ends the answer as one whose body is not what the request asked for, with nothing of it kept.
    void refuse(const char* why);
    qint64 bufferRoom() const;
    void hold(QByteArray&& part);
    void dropHeld();

    Sender send_;
    QNetworkRequest first_;
    QPointer<QNetworkReply> inner_;
    QPointer<QIODevice> outgoing_;
    std::unique_ptr<web::PackedBody> decoder_;
    /// What was unpacked and not yet read, in the parts that came, so that holding more never moves what is held.
    std::deque<QByteArray> chunks_;
    qint64 held_ = 0;
    qint64 frontOffset_ = 0;
    /// Taken from Qt but not yet unpacked, for want of room.
    QByteArray pendingInput_;
    qint64 limit_;
    qint64 bufferCap_;
    qint64 unpacked_ = 0;
    qint64 received_ = 0;
    qint64 receivedAtWindow_ = 0;
    /// Windows of the pace rule that have passed since the hop was sent, while its head has yet to come.
    int windowsWithoutHead_ = 0;
    int hops_ = 0;
    bool followsRedirects_ = false;
    /// A step from https to http was taken, after which no credential goes anywhere.
    bool downgraded_ = false;
    bool passingHop_ = false;
    bool headersSeen_ = false;
    bool throttled_ = false;
    bool innerFinished_ = false;
    bool packedBytesCame_ = false;
    QTimer dripTimer_;
    QTimer deadline_;
};

} // namespace bs
