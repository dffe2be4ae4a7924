/// The parts of a provider for a service whose protocol this engine does not speak. The service stays in the list, and
/// whatever is asked of it fails at once, with a message where the result has room for one.
#pragma once

#include "core/provider_implementation.h"

namespace bs::ContentProvider::Implementations {

class UnavailableProvider : public ContentProviderImplementation {
public:
    bool init(ContentProviderPtr provider) override;
    LoginResultFuturePtr login(const UserCredentials& credentials) override;
    LoginStatus logout() override { return LoggedOut; }
    LoginStatus getLoginStatus() override { return LoggedOut; }

private:
    QString contentProviderId_;
};

class UnavailableBooks : public BookProviderImplementation {
public:
    SearchResultFuturePtr search(const SearchQuery& query) override;
    Content::BookFuturePtr getBookInfo(const Content::Book& book) override;
    BookActionResultFuturePtr doBookAction(const Content::Book& book, BookActionType type) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;
};

class UnavailableMagazines : public MagazineProviderImplementation {
public:
    QString getUserId() override { return {}; }
    MagazineResultFuturePtr getMagazines(const QString& filter, int page) override;
    IssueListResultFuturePtr getIssues(const Content::Magazine& magazine) override;
    IssueResultFuturePtr getIssueInfo(const Content::Magazine& magazine, const Content::Issue& issue) override;
    FileDownload* getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                  const Content::Location& location) override;
};

} // namespace bs::ContentProvider::Implementations
