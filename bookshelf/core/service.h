/// Knows the addresses of the bookshelf web service. A member of the provider manager, on the bookshelf thread.
#pragma once

#include "core/http.h"

#include <QStringList>

namespace bs {

/// The version that the engine reports to its host and to services.
inline constexpr char engineVersion[] = "0.1.6.282";

} // namespace bs

namespace bs::ContentProvider {

class Service : public QObject {
    Q_OBJECT

public:
    enum MinBuildError { NoUsableAnswer = 1, BuildTooOld };

    /// Installs the banner as the default User-Agent when there is none.
    Service(int applicationBuild, const char* clientName, int apiVersion, int regionCode, int languageCode,
            const char* libraryListId);

    QString userAgentBanner() const;
    /// Both are empty while the service has no address.
    QString providerListUrl() const;
    QString statsUploadUrl() const;

    /// Lets a minimum-build check that no server answers report ready.
    void setReadyOnFailure(bool ready) { readyOnFailure_ = ready; }
    /// Ends in `serverReady` or `minBuildFailed`.
    void checkMinBuild();

signals:
    void serverReady();
    void minBuildFailed(int errorCode, QString message);

private:
    QString urlOf(const QString& path) const;
    QNetworkRequest minBuildRequest() const;
    void onMinBuildHead(const HttpResponse& response);
    void onMinBuildGet(const HttpResponse& response);
    void tryNextServer(const QString& failure);

    QStringList baseUrls_;
    int applicationBuild_;
    QString clientName_;
    int apiVersion_;
    int regionCode_;
    int languageCode_;
    QString libraryListId_;
    int serverIndex_ = 0;
    bool readyOnFailure_ = false;
};

} // namespace bs::ContentProvider
