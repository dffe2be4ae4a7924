/// Collects what is opened and downloaded, and uploads it to the bookshelf web service at intervals. A member of the
/// provider manager. Events may be recorded from any thread; all else belongs to the bookshelf thread.
#pragma once

#include "core/provider_types.h"

#include <QJsonArray>
#include <QMap>
#include <QSet>

#include <mutex>

namespace bs::ContentStats {

enum LogType : int { LogFailedLoad, LogOpenTime, LogFailedOpenTime };

class ContentStatMap : public QObject {
    Q_OBJECT

public:
    ContentStatMap();

    /// With an empty address nothing is sent.
    void start(const QString& uploadUrl, const QString& clientId, int intervalMs, const QString& libraryListId);
    /// Only the content of these providers is reported.
    void addStatsProvider(const QString& contentProviderId);
    /// Keeps the search alive until it ends.
    void watchSearch(const ContentProvider::SearchResultFuturePtr& search);

    void logOpen(const Content::Book& book, const Content::Location& location, const QString& userId);
    void logOpen(const Content::Magazine& magazine, const Content::Issue& issue, const Content::Location& location,
                 const QString& userId);
    void logDownload(const Content::Book& book, const Content::Location& location, const QString& userId);
    void logDownload(const Content::Magazine& magazine, const Content::Issue& issue, const Content::Location& location,
                     const QString& userId);
    void logFailedDownload(const Content::Book& book, const Content::Location& location, const QString& reason,
                           const QString& userId);
    void logFailedDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                           const Content::Location& location, const QString& reason, const QString& userId);
    void logNvp(const Content::Book& book, const QString& name, const QString& value, const QString& userId);
    void logLoad(const Content::Book& book, LogType logType, const QString& mimeType, const QString& userId,
                 int timeTaken, bool screenReaderStatus);
    void logLoad(const Content::Magazine& magazine, LogType logType, const QString& mimeType, const QString& userId,
                 int timeTaken, bool screenReaderStatus);

signals:
    void dataUploaded();

public slots:
    void doUploadData();

private:
    struct ContentStat {
        QString contentProviderId;
        QString quorvinId;
        /// The records of each kind, under the kind's JSON key.
        QMap<QString, QJsonArray> records;
    };

    void record(const Content::Book& content, const char* kind, QJsonObject fields, const QString& userId);
    QJsonArray report(const QMap<QString, ContentStat>& entries) const;

    std::mutex entriesMutex_;
    QMap<QString, ContentStat> entries_;
    QString uploadUrl_;
    QString clientId_;
    QString sdkKey_;
    QTimer uploadTimer_;
    bool uploading_ = false;
    QList<ContentProvider::SearchResultFuturePtr> watchedSearches_;
    QSet<QString> statsProviders_;
};

} // namespace bs::ContentStats
