/// The NASS newspaper and magazine service. Its login form proves the reader; the catalogue is the same for all.
#pragma once

#include "providers/news_catalogues/newspapers/nass_api.h"
#include "providers/news_catalogues/newspapers/news_provider.h"
#include "providers/news_catalogues/shared/downloads.h"

namespace bs::ContentProvider::Implementations {

class NASS : public NewsProvider {
public:
    SignInShape signInShape() const override { return {AnswerFormat::Html, {R"(name="UserName")"}}; }
    /// False without the setting "authurl".
    bool init(ContentProviderPtr provider) override;
    CategoryFuturePtr getCategories(const QString& categoryId) override;

    MagazineResultFuturePtr getMagazines(const QString& filter, int page) override;
    IssueListResultFuturePtr getIssues(const Content::Magazine& magazine) override;
    /// An empty issue unless the magazine's issues have been listed.
    IssueResultFuturePtr getIssueInfo(const Content::Magazine& magazine, const Content::Issue& issue) override;
    FileDownload* getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                  const Content::Location& location) override;

private:
    static constexpr qint64 titlesMaxAgeMs = 15 * 60 * 1000;

    void requestLogin(const UserCredentials& attempt) override;
    void forgetSession() override;

    QString authUrl_;
    PendingFuture<Category> pendingCategories_;
    NASS_API api_{titlesMaxAgeMs};
};

/// Signs in, asks for the file's address and fetches it.
class NASSDownload : public news::PreparedDownload {
public:
    NASSDownload(UserCredentials credentials, QString authUrl, QUrl addressRequest)
        : credentials_(std::move(credentials)), authUrl_(std::move(authUrl)),
          addressRequest_(std::move(addressRequest)) {}

private:
    void prepare() override;
    void onLogin(const HttpResponse& response);
    void onUrl(const HttpResponse& response);

    UserCredentials credentials_;
    QString authUrl_;
    QUrl addressRequest_;
};

} // namespace bs::ContentProvider::Implementations
