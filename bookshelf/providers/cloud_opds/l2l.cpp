#include "providers/cloud_opds/l2l.h"

#include "core/book_download.h"
#include "core/outage.h"
#include "providers/cloud_opds/l2l_books.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

namespace bs::ContentProvider::Implementations {

namespace {

/// The service names the file's address only in answer to a purchase, or to a request for a book already bought.
class L2LBookDownload : public BookDownload {
public:
    L2LBookDownload(const Content::Book& content, QString groupId, l2l::l2l_client client)
        : BookDownload({}, {}, content, true), groupId_(std::move(groupId)), client_(std::move(client)) {}

private:
    void prepare() override {
        const bool purchased = book.metaValue("purchased").toLower() == "true";
        await(purchased ? client_.Download(book.localId) : client_.Purchase(book.localId, groupId_),
              [this](const HttpResponse& response) { onDownloadReady(l2l::parseReply(response), response.url); });
    }

    void onDownloadReady(const l2l::l2l_reply& answer, const QUrl& answerAddress) {
        const QString link = answer.members["download_url"].toString();
        // Without a sentence of the service's the application tells the failure in its own words.
        if (answer.members.contains("error") || link.isEmpty())
            return fail(answer.error);
        // An address that is not on the web is refused when the transfer would start, and says so.
        url = linkedAddress(answerAddress, link);
        finishPrefetch();
    }

    QString groupId_;
    l2l::l2l_client client_;
};

/// The member of the reply that holds the service's answer. None when the reply is not the service's own: an outage, an
/// error, or JSON without that member, such as a notice that the service is down.
std::optional<QJsonObject> answerMember(const HttpResponse& response, const char* name) {
    if (isOutage(response, AnswerFormat::JsonObject))
        return std::nullopt;
    const QJsonValue member = l2l::parseReply(response).members.value(QLatin1String(name));
    // The service's encoder writes an empty map as an empty array.
    if (member.isArray() && member.toArray().isEmpty())
        return QJsonObject();
    return member.isObject() ? std::optional(member.toObject()) : std::nullopt;
}

} // namespace

bool L2L::init(ContentProviderPtr provider) {
    client_ = l2l::makeClient();
    contentProviderId_ = provider->contentProviderId;
    for (const auto& [name, value] : std::as_const(provider->categories.renderInfo)) {
        if (name.toLower() == "ignore_category")
            ignoredCategories_.append(value);
    }
    return true;
}

LoginResultFuturePtr L2L::login(const UserCredentials& credentials) {
    const auto future = pendingLogin_.begin({.contentProviderId = contentProviderId_});
    client_.sessionId.clear();
    pendingLogin_.await(carryingCredentials(client_.Login(credentials.username, credentials.password)),
                        [this](const HttpResponse& response) {
                            // Only the service's JSON carries its word; the placeholder of an unreadable reply is not
                            // for the reader.
                            if (isOutage(response, signInShape()))
                                return pendingLogin_.complete({.status = LoginResult::ConnectionTimeout,
                                                               .contentProviderId = contentProviderId_});
                            const l2l::l2l_reply answer = l2l::parseReply(response);
                            client_.sessionId = answer.members["PHPSESSID"].toString();
                            // The service welcomes a reader with a session, and turns one down with its error; an
                            // answer with neither said nothing of the reader.
                            const int status = getLoginStatus() == LoggedIn ? LoginResult::Success
                                               : answer.error.isEmpty()     ? LoginResult::ConnectionTimeout
                                                                            : LoginResult::Failed;
                            pendingLogin_.complete({status, answer.error, {}, contentProviderId_});
                        });
    return future;
}

LoginStatus L2L::logout() {
    client_.sessionId.clear();
    menus_ = {};
    pendingLogin_.cancel();
    pendingCategories_.cancel();
    pendingSearch_.cancel();
    return LoggedOut;
}

CategoryFuturePtr L2L::getCategories(const QString& categoryId) {
    const auto future = pendingCategories_.begin();
    const bool isTop = categoryId.toLower() == "default";
    const QJsonDocument menuId = QJsonDocument::fromJson(categoryId.toUtf8());
    if (!isTop && (menus_.searchCategories.contains(categoryId) || menuId.isNull())) {
        pendingCategories_.complete(menus_.searchCategories.value(categoryId));
        return future;
    }
    QNetworkReply* reply = client_.BrowseCategories(menuId["level"].toInt(), isTop ? -1 : menuId["id"].toInt());
    pendingCategories_.await(reply, [this, categoryId](const HttpResponse& response) {
        const std::optional<QJsonObject> level = answerMember(response, "browse_categories");
        if (!level)
            return pendingCategories_.fail();
        pendingCategories_.complete(menus_.build(categoryId, *level, ignoredCategories_, contentProviderId_));
    });
    return future;
}

SearchResultFuturePtr L2L::search(const SearchQuery& query) {
    const auto future = pendingSearch_.begin();
    const QString& filter = query.categoryFilter;
    if (query.searchString.isEmpty() && !menus_.searchCategories.contains(filter)) {
        // A level's books all come with the first page.
        pendingSearch_.complete({query.pageNum > 1 ? QVector<Content::Book>() : menus_.browseBooks.value(filter)});
        return future;
    }
    const QString term = query.searchString.isEmpty() ? filter : query.searchString;
    pendingSearch_.await(client_.SimpleSearch(term, query.pageNum, query.pageSize),
                         [this](const HttpResponse& response) {
                             const std::optional<QJsonObject> results = answerMember(response, "search_results");
                             if (!results)
                                 return pendingSearch_.fail();
                             pendingSearch_.complete(l2l::parseSearchResults(*results, contentProviderId_));
                         });
    return future;
}

Content::BookFuturePtr L2L::getBookInfo(const Content::Book& book) {
    const auto future = pendingBookInfo_.begin(book);
    pendingBookInfo_.await(client_.DownloadDetails(book.localId), [this, book](const HttpResponse& response) {
        const QJsonObject answer = l2l::parseReply(response).members;
        Content::Book detailed = book;
        if (answer.contains("download_details"))
            l2l::applyDownloadDetails(detailed, answer["download_details"].toObject(), client_.siteRoot);
        pendingBookInfo_.complete(detailed);
    });
    return future;
}

FileDownload* L2L::getFileDownload(const Content::Book& book, const Content::Location& location) {
    auto* download = new L2LBookDownload(book, location.url, client_);
    download->reserveOutput(workFolder, book.title + " - " + book.author, {}, book.localId);
    return download;
}

} // namespace bs::ContentProvider::Implementations
