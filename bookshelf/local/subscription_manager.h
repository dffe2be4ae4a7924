/// The local side of subscriptions: their database, their issue files and the one issue that is being downloaded. The
/// interface owns it, on the bookshelf thread. It reaches providers only through its updater, which outlives it.
#pragma once

#include "local/store.h"
#include "local/subscription_db.h"
#include "local/subscription_updater.h"

#include <QPointer>

#include <future>
#include <optional>

namespace bs::Local::Magazine {

class SubscriptionManager : public QObject {
    Q_OBJECT

public:
    using Magazine = Content::Magazine;
    using Issue = Content::Issue;

    struct IssueDownload {
        /// Completes with whether the issue was stored; cancelled by an abort. It never ends inside `downloadIssue`.
        qts::FuturePtr<bool> future;
        /// Starts from the event loop, so that the caller can connect first. Null when the provider offers none.
        QPointer<FileDownload> download;
        Magazine magazine;
        Issue issue;
        Content::Location location;
    };

    explicit SubscriptionManager(SubscriptionUpdater& updater);
    /// Aborts a transfer, but still records an issue that has arrived.
    ~SubscriptionManager() override;

    bool init(const QString& dbPath, const QString& magazineDir);
    SubscriptionDb& database() { return db_; }

    /// In the order of the accounts, and within each by name.
    QList<Magazine> getSubscribedMagazines(bool onlyLoggedIn);

    /// The issue's file, when it has been downloaded and is still there.
    std::optional<Content::Location> getIssueLocation(const Magazine& magazine, const Issue& issue);

    /// Both remove rows and files. The future says whether every file could be removed.
    qts::FuturePtr<bool> unsubscribe(const Magazine& magazine);
    qts::FuturePtr<bool> removeIssue(const Magazine& magazine, const Issue& issue);

    /// Completes when the issue list of every magazine of a signed-in account has arrived, and of every magazine whose
    /// list was requested before.
    qts::FuturePtr<bool> updateIssueLists();
    /// Asks the updater for one magazine's issue list, which is stored when it comes.
    void requestIssues(const Magazine& magazine);

    /// Ends the download before it, if that still runs.
    IssueDownload downloadIssue(const Magazine& magazine, const Issue& issue, const Content::Location& location);
    bool isDownloading() const { return current_.future && current_.future->isPending(); }
    void abortDownload();

signals:
    void issueRemoved(const bs::Content::Magazine& magazine, const bs::Content::Issue& issue);

private:
    QStringList foldersOf(const Magazine& magazine, const QVector<Content::Location>& locations) const;
    void onIssuesUpdated(const Magazine& magazine, const Content::IssueList& issues);
    void onDownloadComplete(FileDownload* download);
    void registerStoredIssue();

    SubscriptionUpdater& updater_;
    SubscriptionDb db_;
    Content::Store store_;
    qts::FuturePtr<bool> updateFuture_;
    /// Those whose issue list has been asked for and has not arrived.
    QList<Magazine> pendingMagazines_;
    IssueDownload current_;
    std::optional<std::shared_future<QString>> storing_; ///< The pool's move of the current issue.
};

} // namespace bs::Local::Magazine
