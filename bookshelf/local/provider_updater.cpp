#include "local/provider_updater.h"

#include "core/formats.h"
#include "local/async.h"
#include "local/daisy_metadata.h"
#include "local/disk.h"

namespace bs {
namespace {

using Content::Magazine;
using MagazinesOutcome = Outcome<QList<Magazine>>;

constexpr int issuesAlwaysKept = 10;
constexpr qint64 secondsInAMonth = 2629744;

} // namespace

SubscriptionUpdater::SubscriptionUpdater(const Providers& providers, UserSettings& settings)
    : providers_(providers), settings_(settings) {}

SubscriptionUpdater::~SubscriptionUpdater() {
    if (updateFuture_)
        updateFuture_->abandon();
}

QList<ContentProvider::ContentProviderPtr> SubscriptionUpdater::listProviders() const {
    QList<ContentProvider::ContentProviderPtr> listed;
    if (providers_)
        providers_->listContentProviders(listed, false);
    return listed;
}

QList<SubscriptionUpdater::Account> SubscriptionUpdater::getAccounts() {
    QList<Account> accounts;
    for (const auto& provider : listProviders()) {
        if (provider->type != "magazine")
            continue;
        const QString& id = provider->contentProviderId;
        const ContentProvider::LoginStatus status = providers_->getLoginStatus(id);
        if (status == ContentProvider::LoggedIn)
            accounts.append({providers_->getUserId(id), id, true});
        else if (status == ContentProvider::LoggedOut && settings_.credentials(id))
            accounts.append({settings_.userName(id), id, false});
    }
    return accounts;
}

void SubscriptionUpdater::getIssues(const Magazine& magazine) {
    issueQueue_.append(magazine);
    if (issueQueue_.size() == 1)
        fetchIssues();
}

void SubscriptionUpdater::fetchIssues() {
    const Magazine magazine = issueQueue_.first();
    const auto request = providers_ ? providers_->getIssues(magazine.contentProviderId, magazine) : nullptr;
    whenEnded(request, this, [this, magazine](const Outcome<ContentProvider::IssueListResult>& outcome) {
        emit issuesUpdated(magazine, outcome.completed ? outcome.result.items : Content::IssueList());
        issueQueue_.removeFirst();
        if (!issueQueue_.isEmpty())
            fetchIssues();
    });
}

FileDownload* SubscriptionUpdater::getIssueFileDownload(const Magazine& magazine, const Content::Issue& issue,
                                                        const Content::Location& location) {
    return providers_ ? providers_->getFileDownload(magazine, issue, location) : nullptr;
}

bool SubscriptionUpdater::isBusy() const {
    return manager_.isDownloading() || (updateFuture_ && updateFuture_->isPending());
}

template <class Request, class Apply>
void SubscriptionUpdater::addTask(Request request, Apply apply) {
    tasks_.push_back([this, request, apply] {
        whenEnded(request(), this, [this, apply](const auto& outcome) {
            apply(outcome);
            runNextSubscriptionTask();
        });
    });
}

qts::FuturePtr<bool> SubscriptionUpdater::updateSubscriptions() {
    if (updateFuture_ && updateFuture_->isPending())
        return updateFuture_;
    updateFuture_ = qts::makeFuture(false);

    for (const Magazine& magazine : manager_.getSubscribedMagazines(true))
        addOldIssueTasks(magazine);
    tasks_.push_back([this] {
        manager_.database().removeIssuesWithoutFiles();
        runNextSubscriptionTask();
    });
    for (const Account& account : getAccounts()) {
        if (!account.loggedIn)
            continue;
        addTask([this, account] { return providers_->getSuggestedSubscriptions(account.contentProviderId); },
                [this](const MagazinesOutcome& outcome) { applySuggested(outcome.result); });
        addTask([this, account] { return providers_->getForcedSubscriptions(account.contentProviderId); },
                [this, account](const MagazinesOutcome& outcome) {
                    // No answer is not the same as an empty list, which ends subscriptions and deletes their issues.
                    if (outcome.completed)
                        applyForced(account, outcome.result);
                });
    }
    addTask([this] { return manager_.updateIssueLists(); }, [](const Outcome<bool>&) {});

    runNextSubscriptionTask();
    return updateFuture_;
}

void SubscriptionUpdater::addOldIssueTasks(const Magazine& magazine) {
    int downloaded = 0;
    for (const Content::Issue& issue : manager_.database().getIssues(magazine)) {
        if (!manager_.getIssueLocation(magazine, issue) || ++downloaded <= issuesAlwaysKept)
            continue;
        if (issue.metaValue("added_to_db_seconds").toLongLong() >= secondsInAMonth)
            addTask([this, magazine, issue] { return manager_.removeIssue(magazine, issue); },
                    [](const Outcome<bool>&) {});
    }
}

void SubscriptionUpdater::runNextSubscriptionTask() {
    if (tasks_.empty()) {
        settings_.save();
        updateFuture_->resolve(true);
        return;
    }
    const Task task = std::move(tasks_.front());
    tasks_.pop_front();
    task();
}

void SubscriptionUpdater::applySuggested(const QList<Magazine>& magazines) {
    for (const Magazine& magazine : magazines) {
        if (settings_.autoSubscription(magazine) != AutoSubscription::Declined &&
            manager_.database().addMagazine(magazine))
            settings_.setAutoSubscription(magazine, AutoSubscription::Suggested);
    }
}

void SubscriptionUpdater::applyForced(const Account& account, const QList<Magazine>& magazines) {
    QStringList lapsedIds = settings_.forcedMagazineIds(account.contentProviderId, account.user);
    for (const Magazine& magazine : magazines) {
        lapsedIds.removeAll(magazine.id);
        settings_.setAutoSubscription(magazine, AutoSubscription::Forced);
        manager_.database().addMagazine(magazine);
    }
    for (const QString& id : lapsedIds) {
        Magazine lapsed;
        lapsed.id = id;
        lapsed.contentProviderId = account.contentProviderId;
        lapsed.user = account.user;
        manager_.unsubscribe(lapsed);
        settings_.setAutoSubscription(lapsed, AutoSubscription::None);
    }
}

bool SubscriptionUpdater::checkAutoSubscription(const Magazine& magazine) {
    return settings_.autoSubscription(magazine) != AutoSubscription::Forced;
}

void SubscriptionUpdater::declineAutoSubscription(const Magazine& magazine) {
    if (settings_.autoSubscription(magazine) != AutoSubscription::Suggested)
        return;
    settings_.setAutoSubscription(magazine, AutoSubscription::Declined);
    settings_.save();
}

QString SubscriptionUpdater::chooseStartFile(const Magazine& magazine, const Content::Issue& issue,
                                             const Content::Location& file) {
    const auto prefersDtbook = [&](const ContentProvider::ContentProviderPtr& provider) {
        return provider->contentProviderId == magazine.contentProviderId &&
               provider->categories.renderInfoValue("use_dtbook_xml") == "1";
    };
    const auto format = Content::getFormat(file.mimetype);
    if (!format || format->family != Content::Format::Daisy3 || std::ranges::none_of(listProviders(), prefersDtbook))
        return file.url;

    const QString href = Content::findDtbookHref(file.url);
    if (href.isEmpty())
        return file.url;
    manager_.database().setIssueMetaNvp(magazine, issue, "alternateStartFile", href);
    return resolveLink(QFileInfo(file.url).path(), href);
}

} // namespace bs
