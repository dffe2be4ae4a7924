#include "core/network_manager.h"

#include <QNetworkCookie>

#include <atomic>

namespace bs {

namespace {

constexpr int longAgoDays = 5;

NetworkManager* theInstance = nullptr;
std::atomic<bool> currentlyOnline = false;

} // namespace

void CookieManager::deleteCookiesForUrl(const QString& url) {
    for (const QNetworkCookie& cookie : cookiesForUrl(QUrl(url)))
        deleteCookie(cookie);
}

void BookshelfNetworkConfigurationManager::report(bool nowOnline) {
    online = nowOnline;
    emit onlineStateChanged(nowOnline);
}

NetworkManager::NetworkManager() {
    accessManager_.setCookieJar(new CookieManager);
    accessManager_.setTransferTimeout(defaultStallLimitMs);
    stateTimer_.setSingleShot(true);
    using Configuration = BookshelfNetworkConfigurationManager;
    connect(&configuration, &Configuration::onlineStateChanged, this, &NetworkManager::onOnlineStateChanged);
    connect(&configuration, &Configuration::updateCompleted, this, &NetworkManager::onUpdateCompleted);
    connect(&stateTimer_, &QTimer::timeout, this, &NetworkManager::onStateChangedTimer);
}

NetworkManager* NetworkManager::instance() {
    if (!theInstance)
        theInstance = new NetworkManager;
    return theInstance;
}

bool NetworkManager::exists() {
    return theInstance != nullptr;
}

void NetworkManager::shutdown() {
    delete theInstance;
    theInstance = nullptr;
    currentlyOnline = false;
}

QNetworkAccessManager* NetworkManager::networkAccessManager() {
    return &instance()->accessManager_;
}

void NetworkManager::restoreTransferLimits() {
    dripWindowMs = defaultDripWindowMs;
    dripFloorBytesPerSecond = defaultDripFloorBytesPerSecond;
    answerDeadlineMs = defaultAnswerDeadlineMs;
}

void NetworkManager::setStallLimit(int msec) {
    networkAccessManager()->setTransferTimeout(msec);
}

QString NetworkManager::userAgent() {
    return instance()->userAgent_;
}

void NetworkManager::setUserAgent(const QString& userAgent) {
    instance()->userAgent_ = userAgent;
}

void NetworkManager::clearCookies(const QString& url) {
    if (auto* jar = dynamic_cast<CookieManager*>(networkAccessManager()->cookieJar()))
        jar->deleteCookiesForUrl(url);
}

bool NetworkManager::isOnline() {
    return currentlyOnline;
}

void NetworkManager::reportOnline(bool online) {
    const bool changed = online != isOnline();
    instance()->configuration.report(online);
    if (changed)
        requestUpdate();
}

void NetworkManager::requestUpdate() {
    // The host reports before the engine's loop runs, so there is nothing more to wait for: a tenth of a second here
    // held up every request made at the start, such as the adding of a book that the program was started with.
    QTimer::singleShot(0, &instance()->configuration, &BookshelfNetworkConfigurationManager::updateCompleted);
}

void NetworkManager::onOnlineStateChanged(bool nowOnline) {
    const bool wasOnline = currentlyOnline.exchange(nowOnline);
    if (!nowOnline) {
        if (wasOnline) {
            lastChange_ = QDateTime::currentDateTimeUtc();
            stateTimer_.start(offlineDelay);
        }
        emit hintConnectivityProblems();
    } else if (!wasOnline && stateTimer_.isActive()) {
        // The outage was too short to be announced.
        stateTimer_.stop();
        lastChange_ = {};
    } else {
        stateTimer_.start(onlineDelay);
    }
}

void NetworkManager::onStateChangedTimer() {
    const bool online = isOnline();
    emit onlineStateChanged(online);
    // An outage is answered once: a later report of the same connection must not rebuild the providers again.
    if (online && std::exchange(lastChange_, {}).secsTo(QDateTime::currentDateTimeUtc()) > rebootAfter)
        emit rebootServer();
}

void NetworkManager::onUpdateCompleted() {
    if (std::exchange(initialised_, true))
        return;
    onOnlineStateChanged(configuration.online);
    emit rebootServer();
    if (!isOnline())
        lastChange_ = QDateTime::currentDateTimeUtc().addDays(-longAgoDays);
    emit initComplete();
}

} // namespace bs
