/// A library whose catalogue is a tree of multiple-choice questions with a way back. The choice "subscriptions" lists
/// the reader's magazines, and each magazine is a further question whose choices are its issues.
#pragma once

#include "providers/dodp/dodp.h"

namespace bs::ContentProvider::Implementations {

class ALEZEN : public DODP {
public:
    LoginResultFuturePtr login(const UserCredentials& credentials) override;
    CategoryFuturePtr getCategories(const QString& identifier) override;

    /// Waits until the subscriptions have been opened in the menu.
    MagazineResultFuturePtr getMagazines(const QString& filter, int page) override;
    /// Cancelled until then, since an empty list would end every subscription.
    MagazineResultFuturePtr getForcedSubscriptions() override;
    IssueListResultFuturePtr getIssues(const Content::Magazine& magazine) override;
    IssueResultFuturePtr getIssueInfo(const Content::Magazine& magazine, const Content::Issue& issue) override;
    FileDownload* getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                  const Content::Location& location) override;
    using DODP::getFileDownload;

protected:
    void searchResultHook(const SearchContext& context, Content::Book& book) override;
    void onUserChanged() override;

private:
    Category onQuestionResponse(const dodp::Question& answer, bool isTop);
    Category doBack();
    void onSubscriptions(const dodp::Question& answer);
    void onIssueContentList(const IssueResultFuturePtr& future, const dodp::ContentList& list);

    PendingFuture<Category> pendingCategories_;
    Category currentMenu_;
    QVector<Category> backStack_;
    QString topQuestionId_;
    std::optional<QList<Content::Magazine>> magazines_;
    PendingFuture<QList<Content::Magazine>> pendingMagazines_;
    PendingFuture<Content::Issue> pendingIssueInfo_;
};

/// The same, but each page asks for one item more.
class LKF : public ALEZEN {
protected:
    dodp::ItemRange pageRangeHook(const SearchContext& context) const override;
};

} // namespace bs::ContentProvider::Implementations
