/// The engine's one network front: the shared access manager with its cookies, the default User-Agent, and the online
/// state, smoothed from the host's reports. One instance, made on first use, on the bookshelf thread.
#pragma once

#include "core/web_access_manager.h"
#include "web/pace_rule.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QTimer>

#include <atomic>

namespace bs {

class CookieManager : public QNetworkCookieJar {
public:
    /// Removes the cookies that would be sent to the address.
    void deleteCookiesForUrl(const QString& url);
};

/// Carries the host's reports to the network manager.
class BookshelfNetworkConfigurationManager : public QObject {
    Q_OBJECT

public:
    /// Stores the report and emits it.
    void report(bool nowOnline);

    /// The host's latest report.
    bool online = false;

signals:
    void onlineStateChanged(bool online);
    void updateCompleted();
};

class NetworkManager : public QObject {
    Q_OBJECT

public:
    static NetworkManager* instance();
    static bool exists();
    /// Deletes the instance.
    static void shutdown();

    /// Longer than every time-out that the manager arms on a request, so that those are reported as time-outs.
    static constexpr int defaultStallLimitMs = 90'000;

    /// Over each window of this many milliseconds an answer must bring `dripFloorBytesPerSecond` on average, far below
    /// any real line, or it is stopped as the library no longer answering. Tests shorten it, from any thread.
    static constexpr int defaultDripWindowMs = 30'000;
    static constexpr int defaultDripFloorBytesPerSecond = static_cast<int>(web::leastBytesPerSecond);
    static constexpr int defaultAnswerDeadlineMs = 120'000;
    static inline std::atomic<int> dripWindowMs = defaultDripWindowMs;
    static inline std::atomic<int> dripFloorBytesPerSecond = defaultDripFloorBytesPerSecond;
    /// The longest that a feed or another answer read into memory may take, in milliseconds. A file written to disk as
    /// it arrives has no such bound, only the drip's.
    static inline std::atomic<int> answerDeadlineMs = defaultAnswerDeadlineMs;
    /// Puts the three above back to their defaults.
    static void restoreTransferLimits();

    /// It follows the redirects of a GET by one rule, but not those of a form, since several sign-ins must see the 302,
    /// gives up on a transfer that stalls, and asks only for http and https addresses (`WebAccessManager`).
    static QNetworkAccessManager* networkAccessManager();
    /// How long a transfer may go without a byte before it fails, in milliseconds.
    static void setStallLimit(int msec);
    static QString userAgent();
    static void setUserAgent(const QString& userAgent);
    static void clearCookies(const QString& url);

    /// False while there is no instance. Any thread may ask.
    static bool isOnline();
    /// The whole way of a host's report: stores it, relays it and asks for an update when the state changes.
    static void reportOnline(bool online);
    /// The first update, on the next turn of the loop, emits `rebootServer` and `initComplete`; later ones do nothing.
    static void requestUpdate();

    void reboot() { emit rebootServer(); }

    BookshelfNetworkConfigurationManager configuration;
    /// How long a loss and a return of the connection must last before they are announced, in milliseconds.
    int offlineDelay = 5000;
    int onlineDelay = 2000;
    /// An outage of more seconds than this is followed by `rebootServer`.
    int rebootAfter = 10;

signals:
    /// The settled state.
    void onlineStateChanged(bool online);
    /// The host has just reported a loss.
    void hintConnectivityProblems();
    /// The provider side is to be built anew.
    void rebootServer();
    void initComplete();

private:
    NetworkManager();

    void onOnlineStateChanged(bool nowOnline);
    void onStateChangedTimer();
    void onUpdateCompleted();

    WebAccessManager accessManager_;
    QTimer stateTimer_;
    QDateTime lastChange_;
    bool initialised_ = false;
    QString userAgent_;
};

} // namespace bs
