#include "core/web_access_manager.h"

#include "core/bounded_reply.h"
#include "core/http.h"

#include <QNetworkReply>
#include <QTimer>

namespace bs {

namespace {

/// Finished from the start, with an error and without a body. It tells its end from the event loop, as every reply
/// does, so that the caller can connect to it first.
class RefusedReply : public QNetworkReply {
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent) {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        setError(ProtocolUnknownError, WebAccessManager::notOnTheWeb);
        open(ReadOnly | Unbuffered);
        setFinished(true);
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(ProtocolUnknownError);
            emit finished();
        });
    }

    void abort() override {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

} // namespace

QNetworkReply* WebAccessManager::createRequest(Operation operation, const QNetworkRequest& request, QIODevice* body) {
    if (!isHttpUrl(request.url()))
        return new RefusedReply(operation, request, this);
    const auto send = [this](Operation step, const QNetworkRequest& stepRequest, QIODevice* stepBody) {
        return QNetworkAccessManager::createRequest(step, stepRequest, stepBody);
    };
    return new BoundedReply(operation, request, body, send, this);
}

} // namespace bs
