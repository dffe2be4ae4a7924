/// NFB Newsline. Its publications and the reader's favourites arrive with the category requests; magazines and issues
/// are then served from those lists.
#pragma once

#include "providers/news_catalogues/newspapers/news_provider.h"
#include "providers/news_catalogues/newspapers/nfb_content_list.h"

namespace bs::ContentProvider::Implementations {

class NFB : public NewsProvider {
public:
    SignInShape signInShape() const override { return {AnswerFormat::Xml}; }
    bool init(ContentProviderPtr provider) override;
    CategoryFuturePtr getCategories(const QString& categoryId) override;

    MagazineResultFuturePtr getMagazines(const QString& filter, int page) override;
    MagazineResultFuturePtr getSuggestedSubscriptions() override { return getMagazines(nfb::favouriteGroup, 1); }
    IssueListResultFuturePtr getIssues(const Content::Magazine& magazine) override;
    IssueResultFuturePtr getIssueInfo(const Content::Magazine& magazine, const Content::Issue& issue) override;
    FileDownload* getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                  const Content::Location& location) override;

private:
    enum class BrowseState { NotLoaded, Loading, Loaded };

    void requestLogin(const UserCredentials& attempt) override;
    void forgetSession() override;
    QString scriptUrl(const QString& script) const { return baseUrl + "Quorvin/" + script; }

    CategoryFuturePtr requestFavourites(Category category);
    CategoryFuturePtr requestBrowseList(const Category& category);
    /// Each with its category when the list has loaded; otherwise each fails.
    void completeBrowseRequests();

    Category categoryRoot_;
    QByteArray loginCookie_;
    QVector<nfb::ContentItem> browseList_;
    QVector<nfb::ContentItem> favouritesList_;
    BrowseState browseState_ = BrowseState::NotLoaded;
    QVector<CategoryFuturePtr> pendingCategoryRequests_;
    /// The context of the list requests; replacing it stops them.
    std::unique_ptr<QObject> listRequests_ = std::make_unique<QObject>(nullptr);
};

} // namespace bs::ContentProvider::Implementations
