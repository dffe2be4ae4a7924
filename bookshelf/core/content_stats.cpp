#include "core/content_stats.h"

#include "core/debug_output.h"
#include "core/http.h"

#include <QJsonDocument>

namespace bs::ContentStats {

namespace {

using Content::Book;
using Content::Issue;
using Content::Location;
using Content::Magazine;

constexpr char downloads[] = "downloads";
constexpr char opens[] = "opens";
constexpr char failedDownloads[] = "failed_downloads";
constexpr char nvpStats[] = "NVPStats";
constexpr char logging[] = "logging";

/// An issue is counted under its magazine, which stands as its author.
Book asBook(const Magazine& magazine, const Issue& issue = {}) {
    Book book;
    book.id = magazine.id;
    book.contentProviderId = magazine.contentProviderId;
    book.author = magazine.name;
    book.title = issue.name;
    return book;
}

QJsonObject described(const Book& book, QJsonObject fields) {
    fields["title"] = book.title;
    fields["author"] = book.author;
    return fields;
}

const char* nameOf(LogType type) {
    return type == LogOpenTime ? "LogOpenTime" : type == LogFailedOpenTime ? "LogFailedOpenTime" : "LogFailedLoad";
}

} // namespace

ContentStatMap::ContentStatMap() {
    connect(&uploadTimer_, &QTimer::timeout, this, &ContentStatMap::doUploadData);
}

void ContentStatMap::start(const QString& uploadUrl, const QString& clientId, int intervalMs,
                           const QString& libraryListId) {
    uploadUrl_ = uploadUrl;
    clientId_ = clientId;
    sdkKey_ = libraryListId;
    uploadTimer_.start(intervalMs);
}

void ContentStatMap::addStatsProvider(const QString& contentProviderId) {
    statsProviders_.insert(contentProviderId);
}

void ContentStatMap::watchSearch(const ContentProvider::SearchResultFuturePtr& search) {
    if (!search || search->state != qts::FutureBase::Running || watchedSearches_.contains(search))
        return;
    watchedSearches_.append(search);
    connect(
        search.data(), &qts::FutureBase::finished, this,
        [this, ended = search.toWeakRef()] { watchedSearches_.removeOne(ended.toStrongRef()); }, Qt::QueuedConnection);
}

void ContentStatMap::logOpen(const Book& book, const Location& location, const QString& userId) {
    record(book, opens, described(book, {{"mime_type", location.mimetype}}), userId);
}

void ContentStatMap::logOpen(const Magazine& magazine, const Issue& issue, const Location& location,
                             const QString& userId) {
    logOpen(asBook(magazine, issue), location, userId);
}

void ContentStatMap::logDownload(const Book& book, const Location& location, const QString& userId) {
    record(book, downloads, described(book, {{"mime_type", location.mimetype}}), userId);
}

void ContentStatMap::logDownload(const Magazine& magazine, const Issue& issue, const Location& location,
                                 const QString& userId) {
    logDownload(asBook(magazine, issue), location, userId);
}

void ContentStatMap::logFailedDownload(const Book& book, const Location& location, const QString& reason,
                                       const QString& userId) {
    record(book, failedDownloads, described(book, {{"url", maskSecrets(location.url)}, {"reason", reason}}), userId);
}

void ContentStatMap::logFailedDownload(const Magazine& magazine, const Issue& issue, const Location& location,
                                       const QString& reason, const QString& userId) {
    logFailedDownload(asBook(magazine, issue), location, reason, userId);
}

void ContentStatMap::logNvp(const Book& book, const QString& name, const QString& value, const QString& userId) {
    record(book, nvpStats, {{"name", name}, {"value", value}}, userId);
}

void ContentStatMap::logLoad(const Book& book, LogType logType, const QString& mimeType, const QString& userId,
                             int timeTaken, bool screenReaderStatus) {
    const QJsonObject fields = {{"mime_type", mimeType},
                                {"timeTaken", timeTaken},
                                {"logType", nameOf(logType)},
                                {"screenreader_status", screenReaderStatus}};
    record(book, logging, described(book, fields), userId);
}

void ContentStatMap::logLoad(const Magazine& magazine, LogType logType, const QString& mimeType, const QString& userId,
                             int timeTaken, bool screenReaderStatus) {
    logLoad(asBook(magazine), logType, mimeType, userId, timeTaken, screenReaderStatus);
}

void ContentStatMap::record(const Book& content, const char* kind, QJsonObject fields, const QString& userId) {
    fields["time"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).chopped(1);
    fields["user_id"] = userId;
    const std::scoped_lock lock(entriesMutex_);
    if (!entries_.contains(content.id))
        entries_.insert(content.id, {content.contentProviderId, engineUserId()});
    entries_[content.id].records[kind].append(fields);
}

QJsonArray ContentStatMap::report(const QMap<QString, ContentStat>& entries) const {
    QJsonArray report;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (!statsProviders_.contains(entry->contentProviderId))
            continue;
        QJsonObject object = {{"content_id", entry.key()},
                              {"content_provider_id", entry->contentProviderId},
                              {"quorvinid", entry->quorvinId},
                              {"client_id", clientId_},
                              {"sdkKey", sdkKey_}};
        for (const char* kind : {downloads, opens, failedDownloads, nvpStats, logging})
            object[kind] = entry->records[kind];
        report.append(object);
    }
    return report;
}

void ContentStatMap::doUploadData() {
    if (uploading_)
        return;
    std::unique_lock lock(entriesMutex_);
    const auto entries = std::exchange(entries_, {});
    lock.unlock();
    if (entries.isEmpty() || uploadUrl_.isEmpty())
        return;

    uploading_ = true;
    const QByteArray body = "data=" + QJsonDocument(report(entries)).toJson();
    whenReplied(httpPost(uploadUrl_, jsonContentType, body), this, [this](const HttpResponse& response) {
        uploading_ = false;
        if (response.ok())
            emit dataUploaded();
    });
}

} // namespace bs::ContentStats
