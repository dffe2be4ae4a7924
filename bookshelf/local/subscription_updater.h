/// What the subscription manager needs of the providers. The interface owns the one implementation, on the bookshelf
/// thread.
#pragma once

#include "core/content.h"

namespace bs {
class FileDownload;
}

namespace bs::Local::Magazine {

class SubscriptionUpdater : public QObject {
    Q_OBJECT

public:
    struct Account {
        QString user;
        QString contentProviderId;
        bool loggedIn = false;
    };

    virtual QList<Account> getAccounts() = 0;

    /// Exactly one `issuesUpdated` follows, later, with an empty list when the provider gives none.
    virtual void getIssues(const Content::Magazine& magazine) = 0;

    /// A download that is not started and belongs to the caller, or null.
    virtual FileDownload* getIssueFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                               const Content::Location& location) = 0;

signals:
    void issuesUpdated(const bs::Content::Magazine& magazine, const bs::Content::IssueList& issues);
};

} // namespace bs::Local::Magazine
