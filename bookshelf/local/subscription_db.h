/// The subscriptions, their issues and the issues' locations, in SQLite. It is a member of the subscription manager, on
/// the bookshelf thread. Each operation is one transaction.
#pragma once

#include "core/content.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <map>

namespace bs::Local::Magazine {

class SubscriptionDb {
public:
    using Magazine = Content::Magazine;
    using Issue = Content::Issue;

    SubscriptionDb() = default;
    ~SubscriptionDb() { close(); }
    SubscriptionDb(const SubscriptionDb&) = delete;
    SubscriptionDb& operator=(const SubscriptionDb&) = delete;

    /// Opens or creates the file `dbPath` with a 2 added. Stored locations are relative to `magazineDir`.
    bool init(const QString& dbPath, const QString& magazineDir, const QString& connectionName);
    void close();

    /// False when it is there already.
    bool addMagazine(const Magazine& magazine);
    bool hasMagazine(const Magazine& magazine);
    /// In order of name.
    QList<Magazine> getMagazines(const QString& user, const QString& contentProviderId);
    /// With its issues, but not their files.
    void removeMagazine(const Magazine& magazine);

    /// An issue that is there already stays as it is. False when any of the others could not be stored.
    bool addIssues(const Magazine& magazine, const Content::IssueList& issues);
    /// Records where an issue was stored, and the issue too if an update dropped it while it was being downloaded.
    bool addIssueFile(const Magazine& magazine, const Issue& issue, const Content::Location& file);

    /// The newest first. A location in the provider's issue folders is an absolute path, and no other is.
    Content::IssueList getIssues(const Magazine& magazine);
    QVector<Content::Location> getIssueLocations(const Magazine& magazine, const Issue& issue);

    void removeIssue(const Magazine& magazine, const Issue& issue);
    void removeIssuesWithoutFiles();
    void setIssueMetaNvp(const Magazine& magazine, const Issue& issue, const QString& name, const QString& value);
    bool markIssueRead(const Magazine& magazine, const Issue& issue);

private:
    using Key = QVariantList;

    /// Prepares each statement once. The result is good until the same statement runs again.
    QSqlQuery& run(const QString& statement, const QVariantList& values = {});
    bool write(const QString& statement, const QVariantList& values);
    template <class Work>
    bool inTransaction(Work work);

    bool insertIssue(const Magazine& magazine, const Issue& issue);
    bool insertLocation(const Key& issueKey, const Content::Location& location);
    bool deleteIssue(const Key& issueKey);
    void readPairs(const QString& statement, const Key& key, Content::Metadata& target);

    QSqlDatabase db_;
    QString magazineDir_; ///< Ends in a separator.
    std::map<QString, QSqlQuery> prepared_;
};

} // namespace bs::Local::Magazine
