/// Keeps the subscriptions of one magazine folder up to date from their providers. The interface owns it, on the
/// bookshelf thread, and makes a new one with each folder.
#pragma once

#include "core/content_provider_manager.h"
#include "local/subscription_manager.h"
#include "local/user_settings.h"

#include <deque>

namespace bs {

class SubscriptionUpdater : public Local::Magazine::SubscriptionUpdater {
public:
    /// The provider services are replaced when they restart, and are null until their first start.
    using Providers = std::unique_ptr<ContentProvider::ContentProviderManager>;

    SubscriptionUpdater(const Providers& providers, UserSettings& settings);
    /// Cancels an update that is under way.
    ~SubscriptionUpdater() override;

    Local::Magazine::SubscriptionManager& manager() { return manager_; }

    QList<Account> getAccounts() override;
    void getIssues(const Content::Magazine& magazine) override;
    FileDownload* getIssueFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                       const Content::Location& location) override;

    /// Removes old issues, applies what the signed-in providers suggest and force, and fetches the issue lists, one
    /// request at a time. A call during an update gets that update's future.
    qts::FuturePtr<bool> updateSubscriptions();

    /// While an update or an issue download runs.
    bool isBusy() const;

    /// False for a subscription that the provider forces.
    bool checkAutoSubscription(const Content::Magazine& magazine);
    /// Keeps a suggested magazine from being subscribed again.
    void declineAutoSubscription(const Content::Magazine& magazine);

    /// Where the provider prefers it, notes the document of a DAISY 3 issue as its alternate start file. Gives the path
    /// of the file to open.
    QString chooseStartFile(const Content::Magazine& magazine, const Content::Issue& issue,
                            const Content::Location& file);

private:
    /// Calls `runNextSubscriptionTask` when it is done.
    using Task = std::function<void()>;

    QList<ContentProvider::ContentProviderPtr> listProviders() const;
    void fetchIssues();

    template <class Request, class Apply>
    void addTask(Request request, Apply apply);
    void addOldIssueTasks(const Content::Magazine& magazine);
    void runNextSubscriptionTask();
    void applySuggested(const QList<Content::Magazine>& magazines);
    void applyForced(const Account& account, const QList<Content::Magazine>& magazines);

    const Providers& providers_;
    UserSettings& settings_;
    Local::Magazine::SubscriptionManager manager_{*this};
    QList<Content::Magazine> issueQueue_; ///< The first one's list is being fetched.
    std::deque<Task> tasks_;
    qts::FuturePtr<bool> updateFuture_;
};

} // namespace bs
