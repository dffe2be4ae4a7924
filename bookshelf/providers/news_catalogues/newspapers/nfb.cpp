#include "providers/news_catalogues/newspapers/nfb.h"

#include "core/network_manager.h"
#include "core/outage.h"
#include "core/xml_reader.h"
#include "providers/news_catalogues/shared/downloads.h"
#include "providers/news_catalogues/shared/replies.h"

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

/// The first text that is one of the two words decides. A page with neither, or an error status, is not the service's
/// answer, unless the status is the service's own refusal.
int loginStatusOf(const HttpResponse& response) {
    if (response.status == HttpStatus::Unauthorized || response.status == httpForbidden)
        return LoginResult::Failed;
    int status = LoginResult::ConnectionTimeout;
    qts::readXmlText(xmlTextOf(response), {}, [&](const QString& text) {
        if (!response.ok() || status != LoginResult::ConnectionTimeout)
            return;
        if (equalsIgnoringCase(text, "Success"))
            status = LoginResult::Success;
        else if (equalsIgnoringCase(text, "Failure"))
            status = LoginResult::WrongCredentials;
    });
    return status;
}

/// Asks where the issue's file is, and fetches it.
class NFBDownload : public PreparedDownload {
public:
    NFBDownload(QUrl contentRequest, QByteArray loginCookie)
        : contentRequest_(std::move(contentRequest)), loginCookie_(std::move(loginCookie)) {}

private:
    void prepare() override {
        await(getWithRawCookie(contentRequest_, loginCookie_),
              [this](const HttpResponse& response) { onContentDownloadData(response); });
    }

    void onContentDownloadData(const HttpResponse& response) {
        QStringList addresses;
        forEachElement(response, [&](const XmlElement& element) {
            if (response.ok() && equalsIgnoringCase(element.name, "ContentUrl"))
                addresses.append(element.text().trimmed());
        });
        transferFrom(addresses.value(0));
    }

    QUrl contentRequest_;
    QByteArray loginCookie_;
};

/// The service's own list of publications, which may be empty, rather than a page or an error.
bool isListAnswer(const HttpResponse& response) {
    return response.ok() && !isOutage(response, AnswerFormat::Xml);
}

} // namespace

bool NFB::init(ContentProviderPtr provider) {
    categoryRoot_ = provider->categories;
    return NewsProvider::init(provider);
}

void NFB::requestLogin(const UserCredentials& attempt) {
    const QString query = formEncoded({{"IdentificationNumber", attempt.username}, {"SecurityCode", attempt.password}});
    QNetworkReply* reply = carryingCredentials(httpGet(QUrl(scriptUrl("Login.jsp?" + query))));
    pendingLogin.await(reply, [=, this](const HttpResponse& response) {
        const int status = isOutage(response, signInShape()) ? LoginResult::ConnectionTimeout : loginStatusOf(response);
        if (status != LoginResult::Success)
            return refuseLogin(status);
        loginCookie_ = response.header("Set-Cookie");
        acceptLogin(attempt);
    });
}

void NFB::forgetSession() {
    loginCookie_.clear();
    NetworkManager::clearCookies(scriptUrl("Login.jsp"));
    listRequests_ = std::make_unique<QObject>(nullptr);
    browseList_.clear();
    favouritesList_.clear();
    browseState_ = BrowseState::NotLoaded;
    completeBrowseRequests();
}

CategoryFuturePtr NFB::getCategories(const QString& categoryId) {
    const QVector<Category> found = categoryRoot_.findByRenderInfo("category_update_id", categoryId);
    if (found.isEmpty())
        return qts::resolvedFuture(Category());
    Category category = found.first();
    if (equalsIgnoringCase(categoryId, "favourites"))
        return requestFavourites(category);
    category.filter = categoryId;
    return browseState_ == BrowseState::Loaded ? qts::resolvedFuture(category) : requestBrowseList(category);
}

CategoryFuturePtr NFB::requestFavourites(Category category) {
    category.filter = nfb::favouriteGroup;
    const auto future = qts::makeFuture<Category>();
    whenReplied(getWithRawCookie(QUrl(scriptUrl("ContentList.jsp?favorites=iyp")), loginCookie_), listRequests_.get(),
                future, [=, this](const HttpResponse& response) {
                    if (!isListAnswer(response))
                        return future->abandon(true);
                    favouritesList_ = nfb::parseContentList(response.body, true, response.header("Content-Type"));
                    future->resolve(category);
                });
    return future;
}

CategoryFuturePtr NFB::requestBrowseList(const Category& category) {
    pendingCategoryRequests_.append(qts::makeFuture(category));
    if (std::exchange(browseState_, BrowseState::Loading) == BrowseState::NotLoaded) {
        whenReplied(getWithRawCookie(QUrl(scriptUrl("ContentList.jsp")), loginCookie_), listRequests_.get(),
                    [this](const HttpResponse& response) {
                        const bool answered = isListAnswer(response);
                        if (answered)
                            browseList_ = nfb::parseContentList(response.body, false, response.header("Content-Type"));
                        browseState_ = answered ? BrowseState::Loaded : BrowseState::NotLoaded;
                        completeBrowseRequests();
                    });
    }
    return pendingCategoryRequests_.last();
}

void NFB::completeBrowseRequests() {
    for (const CategoryFuturePtr& future : std::exchange(pendingCategoryRequests_, {})) {
        if (browseState_ == BrowseState::Loaded)
            future->resolve(future->result);
        else
            future->abandon(true);
    }
}

MagazineResultFuturePtr NFB::getMagazines(const QString& filter, int) {
    const bool takesAll = filter.isEmpty() || equalsIgnoringCase(filter, "browse_nfb");
    QList<Content::Magazine> magazines;
    for (const nfb::ContentItem& item : filter == nfb::favouriteGroup ? favouritesList_ : browseList_) {
        if (takesAll || item.groups.contains(filter, Qt::CaseInsensitive))
            magazines.append(magazineOf(item.contentId, item.contentName));
    }
    const auto future = pendingMagazines.begin();
    if (filter != nfb::favouriteGroup && browseState_ != BrowseState::Loaded)
        pendingMagazines.fail();
    else
        pendingMagazines.complete(magazines);
    return future;
}

IssueListResultFuturePtr NFB::getIssues(const Content::Magazine& magazine) {
    const auto future = pendingIssues.begin();
    // Without the list of publications the issues are unknown, which is not none.
    if (browseState_ != BrowseState::Loaded) {
        pendingIssues.fail();
        return future;
    }
    IssueListResult result;
    for (const nfb::ContentItem& item : std::as_const(browseList_)) {
        if (item.contentId == magazine.id)
            result.items += item.issues;
    }
    // Undated issues keep their order through times that lie a second apart.
    QDateTime fallback = QDateTime::currentDateTime();
    for (Content::Issue& issue : result.items) {
        if (!issue.publicationDate.isValid()) {
            fallback = fallback.addSecs(-1);
            issue.publicationDate = fallback;
        }
    }
    pendingIssues.complete(result);
    return future;
}

IssueResultFuturePtr NFB::getIssueInfo(const Content::Magazine&, const Content::Issue& issue) {
    return qts::resolvedFuture(issue);
}

FileDownload* NFB::getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                   const Content::Location& location) {
    const QString query = formEncoded({{"ContentId", magazine.id}, {"Issue", location.url}});
    auto* download = new NFBDownload(QUrl(scriptUrl("GetContent.jsp?" + query)), loginCookie_);
    download->reserveOutput(workFolder, "NFBBook", "zip", issue.id);
    return download;
}

} // namespace bs::ContentProvider::Implementations
