/// An e-kiosk newspaper service, which answers in XML and keeps its session in a cookie.
#pragma once

#include "core/pending_future.h"
#include "core/provider_implementation.h"

namespace bs::ContentProvider::Implementations {

class EKioskSBV : public ContentProviderImplementation, public MagazineProviderImplementation {
public:
    SignInShape signInShape() const override { return {AnswerFormat::Xml, {"status"}}; }
    bool init(ContentProviderPtr provider) override;
    LoginResultFuturePtr login(const UserCredentials& credentials) override;
    LoginStatus logout() override;
    LoginStatus getLoginStatus() override { return userName_.isEmpty() ? LoggedOut : LoggedIn; }
    CategoryFuturePtr getCategories(const QString& categoryId) override;

    QString getUserId() override { return userName_; }
    MagazineResultFuturePtr getMagazines(const QString& filter, int page) override;
    IssueListResultFuturePtr getIssues(const Content::Magazine& magazine) override;
    IssueResultFuturePtr getIssueInfo(const Content::Magazine& magazine, const Content::Issue& issue) override;
    FileDownload* getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                  const Content::Location& location) override;

private:
    QList<Content::Magazine> parseNewspapers(const HttpResponse& response) const;

    QString contentProviderId_;
    QString url_;
    /// Empty while signed out.
    QString userName_;
    PendingFuture<LoginResult> pendingLogin_;
    PendingFuture<Category> pendingCategories_;
    PendingFuture<QList<Content::Magazine>> pendingMagazines_;
    PendingFuture<IssueListResult> pendingIssues_;
};

} // namespace bs::ContentProvider::Implementations
