/// The base of the newspaper services. It keeps the sign-in, which counts only once the service has accepted it.
#pragma once

#include "core/pending_future.h"
#include "core/provider_implementation.h"

namespace bs::ContentProvider::Implementations {

class NewsProvider : public ContentProviderImplementation, public MagazineProviderImplementation {
public:
    bool init(ContentProviderPtr provider) override;
    LoginResultFuturePtr login(const UserCredentials& attempt) override;
    /// Also cancels a running login.
    LoginStatus logout() override;
    LoginStatus getLoginStatus() override { return credentials.username.isEmpty() ? LoggedOut : LoggedIn; }
    QString getUserId() override { return credentials.username; }

protected:
    /// Takes its steps through `pendingLogin`, and ends them with one of the next two.
    virtual void requestLogin(const UserCredentials& attempt) = 0;
    void acceptLogin(const UserCredentials& attempt);
    /// Ends the login without a success: by default a refusal, with `LoginResult::ConnectionTimeout` an outage.
    void refuseLogin(int status = LoginResult::Failed);
    /// Called at logout and after a failed login.
    virtual void forgetSession() {}

    /// A magazine of this provider and its reader.
    Content::Magazine magazineOf(const QString& id, const QString& name) const;

    QString baseUrl;
    QString providerId;
    /// Empty while nobody is signed in.
    UserCredentials credentials;
    PendingFuture<LoginResult> pendingLogin;
    PendingFuture<QList<Content::Magazine>> pendingMagazines;
    PendingFuture<IssueListResult> pendingIssues;
    PendingFuture<Content::Issue> pendingIssue;
};

} // namespace bs::ContentProvider::Implementations
