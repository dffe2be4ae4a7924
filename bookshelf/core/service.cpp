#include "core/service.h"

#include "core/deployment.h"
#include "core/network_manager.h"

namespace bs::ContentProvider {

namespace {

QString fourDigits(int code) {
    constexpr int largest = 9999;
    return QString::asprintf("%04d", code < 0 || code > largest ? largest : code);
}

} // namespace

Service::Service(int applicationBuild, const char* clientName, int apiVersion, int regionCode, int languageCode,
                 const char* libraryListId)
    : applicationBuild_(applicationBuild), clientName_(QString::fromUtf8(clientName)), apiVersion_(apiVersion),
      regionCode_(regionCode), languageCode_(languageCode), libraryListId_(QString::fromUtf8(libraryListId)) {
    if (const QString baseUrl = Deployment::serviceBaseUrl(); !baseUrl.isEmpty())
        baseUrls_.append(baseUrl);
    if (NetworkManager::userAgent().isEmpty())
        NetworkManager::setUserAgent(userAgentBanner());
}

QString Service::userAgentBanner() const {
    return QString("Tessellon %1[%2]").arg(engineVersion, clientName_);
}

QString Service::providerListUrl() const {
    return urlOf(QString("contentprovider/list/%1/%2/%3/")
                     .arg(fourDigits(languageCode_), fourDigits(regionCode_), percentEncoded(libraryListId_)));
}

QString Service::statsUploadUrl() const {
    return urlOf("contentstats/upload/");
}

QString Service::urlOf(const QString& path) const {
    const QString baseUrl = baseUrls_.value(serverIndex_);
    return baseUrl.isEmpty() ? QString() : baseUrl + QString::number(apiVersion_) + '/' + path;
}

QNetworkRequest Service::minBuildRequest() const {
    return makeRequest(urlOf("static/min_build.bsc"), {{"User-Agent", userAgentBanner().toUtf8()}});
}

void Service::checkMinBuild() {
    whenReplied(baseUrls_.isEmpty() ? nullptr : NetworkManager::networkAccessManager()->head(minBuildRequest()), this,
                [this](const HttpResponse& response) { onMinBuildHead(response); });
}

void Service::onMinBuildHead(const HttpResponse& response) {
    if (!response.ok())
        return tryNextServer("Could not get HEAD of min_build.txt");
    whenReplied(NetworkManager::networkAccessManager()->get(minBuildRequest()), this,
                [this](const HttpResponse& answer) { onMinBuildGet(answer); });
}

void Service::onMinBuildGet(const HttpResponse& response) {
    bool isNumber = false;
    const int minimum = QString::fromUtf8(response.body).toInt(&isNumber);
    if (!response.ok() || !isNumber)
        tryNextServer("Could not parse contents of min_build.txt");
    else if (applicationBuild_ < minimum)
        emit minBuildFailed(BuildTooOld,
                            QString("Minbuild was: %1, Application was: %2").arg(minimum).arg(applicationBuild_));
    else
        emit serverReady();
}

void Service::tryNextServer(const QString& failure) {
    if (serverIndex_ + 1 < baseUrls_.size()) {
        ++serverIndex_;
        checkMinBuild();
    } else if (readyOnFailure_) {
        emit serverReady();
    } else {
        serverIndex_ = 0;
        emit minBuildFailed(NoUsableAnswer, failure);
    }
}

} // namespace bs::ContentProvider
