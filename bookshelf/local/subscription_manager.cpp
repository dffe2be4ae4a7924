#include "local/subscription_manager.h"

#include "core/file_download.h"
#include "local/async.h"
#include "local/disk.h"
#include "local/issue_folders.h"

namespace bs::Local::Magazine {

SubscriptionManager::SubscriptionManager(SubscriptionUpdater& updater) : updater_(updater) {
    connect(&updater, &SubscriptionUpdater::issuesUpdated, this, &SubscriptionManager::onIssuesUpdated);
}

SubscriptionManager::~SubscriptionManager() {
    abortDownload();
    registerStoredIssue();
}

bool SubscriptionManager::init(const QString& dbPath, const QString& magazineDir) {
    store_.rootPath = QDir(magazineDir).absolutePath();
    removeStaleScratchFolders(store_.rootPath);
    return db_.init(dbPath, store_.rootPath, "magazineSubscriptions");
}

QList<Content::Magazine> SubscriptionManager::getSubscribedMagazines(bool onlyLoggedIn) {
    QList<Magazine> magazines;
    for (const SubscriptionUpdater::Account& account : updater_.getAccounts()) {
        if (account.loggedIn || !onlyLoggedIn)
            magazines += db_.getMagazines(account.user, account.contentProviderId);
    }
    return magazines;
}

std::optional<Content::Location> SubscriptionManager::getIssueLocation(const Magazine& magazine, const Issue& issue) {
    const IssueFolders folders(store_.rootPath, magazine.contentProviderId);
    for (const Content::Location& location : db_.getIssueLocations(magazine, issue)) {
        if (folders.holds(location.url))
            return location;
    }
    return std::nullopt;
}

QStringList SubscriptionManager::foldersOf(const Magazine& magazine,
                                           const QVector<Content::Location>& locations) const {
    const IssueFolders folders(store_.rootPath, magazine.contentProviderId);
    QStringList found;
    for (const Content::Location& location : locations) {
        if (folders.holds(location.url))
            found.append(folders.folderOf(location.url));
    }
    found.removeDuplicates();
    return found;
}

qts::FuturePtr<bool> SubscriptionManager::unsubscribe(const Magazine& magazine) {
    QVector<Content::Location> locations;
    for (const Issue& issue : db_.getIssues(magazine))
        locations += issue.locations;
    db_.removeMagazine(magazine);
    return store_.removeContent(foldersOf(magazine, locations));
}

qts::FuturePtr<bool> SubscriptionManager::removeIssue(const Magazine& magazine, const Issue& issue) {
    const QStringList folders = foldersOf(magazine, db_.getIssueLocations(magazine, issue));
    db_.removeIssue(magazine, issue);
    const auto removal = folders.isEmpty() ? qts::resolvedFuture(false) : store_.removeContent(folders);
    emit issueRemoved(magazine, issue);
    return removal;
}

qts::FuturePtr<bool> SubscriptionManager::updateIssueLists() {
    if (updateFuture_)
        updateFuture_->abandon();
    updateFuture_ = qts::makeFuture(false);
    for (const Magazine& magazine : getSubscribedMagazines(true))
        requestIssues(magazine);
    if (pendingMagazines_.isEmpty())
        updateFuture_->resolve(true);
    return updateFuture_;
}

void SubscriptionManager::requestIssues(const Magazine& magazine) {
    pendingMagazines_.append(magazine);
    updater_.getIssues(magazine);
}

void SubscriptionManager::onIssuesUpdated(const Magazine& magazine, const Content::IssueList& issues) {
    // The reader may have unsubscribed while the list was on its way.
    if (db_.hasMagazine(magazine))
        db_.addIssues(magazine, issues);
    // A magazine of another user or provider may share the id.
    const auto same = [&](const Magazine& pending) {
        return pending.id == magazine.id && pending.user == magazine.user &&
               pending.contentProviderId == magazine.contentProviderId;
    };
    pendingMagazines_.erase(std::remove_if(pendingMagazines_.begin(), pendingMagazines_.end(), same),
                            pendingMagazines_.end());
    if (pendingMagazines_.isEmpty() && updateFuture_)
        updateFuture_->resolve(true);
}

SubscriptionManager::IssueDownload SubscriptionManager::downloadIssue(const Magazine& magazine, const Issue& issue,
                                                                      const Content::Location& location) {
    abortDownload();
    registerStoredIssue();
    const auto future = qts::makeFuture(false);
    FileDownload* download = updater_.getIssueFileDownload(magazine, issue, location);
    current_ = {future, download, magazine, issue, location};
    if (!download || download->hasEnded()) {
        delete download;
        future->resolve(false);
        return current_;
    }

    connect(download, &FileDownload::downloadComplete, this, &SubscriptionManager::onDownloadComplete);
    connect(download, &FileDownload::downloadFailed, this, [future] { future->resolve(false); });
    connect(download, &FileDownload::downloadAborted, this, [future] { future->abandon(true); });
    for (const auto end :
         {&FileDownload::downloadComplete, &FileDownload::downloadFailed, &FileDownload::downloadAborted})
        connect(download, end, download, &QObject::deleteLater);
    post(download, [download] {
        if (!download->start())
            download->fail();
    });
    return current_;
}

void SubscriptionManager::abortDownload() {
    if (current_.download)
        current_.download->abort();
}

void SubscriptionManager::onDownloadComplete(FileDownload* download) {
    const auto move = [folders = IssueFolders(store_.rootPath, current_.magazine.contentProviderId),
                       file = download->file.fileName(),
                       mimeType = current_.location.mimetype] { return folders.store(file, mimeType); };
    storing_ = runInPool(this, move, [this, future = current_.future](const QString&) {
        if (future == current_.future)
            registerStoredIssue();
    });
}

void SubscriptionManager::registerStoredIssue() {
    if (!storing_)
        return;
    const Content::Location file{std::exchange(storing_, std::nullopt)->get(), current_.location.mimetype,
                                 current_.location.size};
    const bool stored = !file.url.isEmpty() && db_.addIssueFile(current_.magazine, current_.issue, file);
    if (!stored)
        store_.removeContent(foldersOf(current_.magazine, {file}));
    current_.future->resolve(stored);
}

} // namespace bs::Local::Magazine
