/// What the providers of periodicals share, whose issues are the items of content lists.
#pragma once

#include "providers/dodp/dodp.h"

namespace bs::ContentProvider::Implementations {

class PeriodicalProvider : public DODP {
public:
    /// Empty while logged out.
    QString getUserId() override;
    IssueResultFuturePtr getIssueInfo(const Content::Magazine& magazine, const Content::Issue& issue) override;
    FileDownload* getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                  const Content::Location& location) override;
    using DODP::getFileDownload;

protected:
    /// Gives the issue its locations from the book information of its content item, which has at least one.
    virtual void onIssueInfo(Content::Issue& issue, const Content::Book& book) const = 0;

    Content::Magazine makeMagazine(const QString& id, const QString& name) const;

private:
    PendingFuture<Content::Issue> pendingIssueInfo_;
};

} // namespace bs::ContentProvider::Implementations
