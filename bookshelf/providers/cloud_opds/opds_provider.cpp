#include "providers/cloud_opds/opds_provider.h"

#include "core/book_download.h"
#include "core/deployment.h"
#include "core/file_names.h"
#include "core/formats.h"
#include "core/network_manager.h"
#include "core/outage.h"
#include "providers/cloud_opds/opds_feed.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace bs::ContentProvider::Implementations {

namespace {

/// A setting that is present counts, even when it is empty.
QString settingOf(const Category& root, const QString& name, const QString& defaultValue) {
    return Content::Metadata{root.renderInfo}.metaValue(name, defaultValue);
}

QString reachabilityUrl() {
    return Deployment::value("opds_reachability_url");
}

} // namespace

bool opdsProvider::init(ContentProviderPtr provider) {
    const Category& root = provider->categories;
    pageReturnZeroIndex_ = root.renderInfoValue("pageReturnZeroIndex") == "1";
    pageSizeString_ = settingOf(root, "pageSizeString", "size");
    pageIndexString_ = settingOf(root, "pageIndexString", "page");
    searchQueryString_ = settingOf(root, "searchQueryString", "query");
    return TokenProvider::init(provider);
}

QNetworkReply* opdsProvider::createLoginRequest() {
    // Without a token the catalogue is asked, with nothing of the reader's, whether it is there at all.
    if (!takeHandedOverToken())
        return httpGet(QUrl(url));
    // The request only shows that the network answers. It goes to a public address, so it carries no token.
    return reachabilityUrl().isEmpty() ? nullptr : httpGet(reachabilityUrl());
}

void opdsProvider::onLogin(const HttpResponse& response) {
    if (token.isEmpty()) {
        // A catalogue that answered takes no user name; one that did not could not be reached.
        return finishLogin(LoginResult::Unsupported, takesTokenMessage());
    }
    const bool reachable = reachabilityUrl().isEmpty() || isSuccessStatus(response.status);
    if (token.isEmpty() || !reachable)
        return TokenProvider::onLogin(response);
    // Behind a network's login page any address answers 200, so only the catalogue's own feed vouches for the token.
    // Browsing asks for the same feed first.
    pendingLogin.await(authorizedGet(url), [this](const HttpResponse& catalogue) { onCatalogueAnswer(catalogue); });
}

bool opdsProvider::parseLoginReply(const QByteArray& body, QString&) {
    return !token.isEmpty() && isFeed(body);
}

void opdsProvider::onCatalogueAnswer(const HttpResponse& response) {
    // The base tells the catalogue's own feed and refusals from what stands in for them.
    if (isRefusedToken(response) || response.ok())
        return TokenProvider::onLogin(response);
    // A catalogue that does not answer with its feed has not looked at the token.
    finishLogin(LoginResult::ConnectionTimeout);
}

QNetworkReply* opdsProvider::createCategoriesRequest(const QString& categoryId) {
    return authorizedGet(url + categoryId.mid(1));
}

std::optional<Category> opdsProvider::parseCategoriesReply(const QByteArray& body, const QString&) {
    if (!isFeed(body))
        return std::nullopt;
    Category root;
    for (const QJsonValue group : QJsonDocument::fromJson(body)["groups"].toArray()) {
        for (const QJsonValue link : group["links"].toArray()) {
            const QString href = link["properties"]["href"].toString();
            if (const auto filter = navigationFilter(replyAddress(), href))
                root.children.append(bookListCategory(link["title"].toString(), *filter));
            else
                log("Left out a link of the catalogue that is not on the web: " + href);
        }
    }
    return root;
}

QNetworkReply* opdsProvider::createSearchRequest(const SearchQuery& query) {
    if (query.categoryFilter.isEmpty())
        return nullptr;
    const int pageNumber = pageReturnZeroIndex_ && query.pageNum > 0 ? query.pageNum - 1 : query.pageNum;
    const QString page = pageIndexString_ + '=' + QString::number(pageNumber);
    const QString size = '&' + pageSizeString_ + "=10";
    const QString text =
        query.searchString.isEmpty() ? QString() : '&' + searchQueryString_ + '=' + percentEncoded(query.searchString);
    const QString rest = query.categoryFilter.mid(1);

    // The filter's first letter gives the form of the request.
    switch (query.categoryFilter.front().unicode()) {
    case 'S':
        return authorizedGet(url + rest + '?' + page + size + text);
    case 'B':
    case 'b':
        return authorizedGet(url + rest + '?' + page + "&per_page=10");
    case 'X':
        return authorizedGet(url + rest + '?' + page + size);
    case 'Z': {
        // The address came from a feed. One that does not lead to the web is refused by the network layer.
        const QUrl linked = rest.isEmpty() ? QUrl() : linkedAddress(QUrl(url), rest);
        const QString address = linked.isEmpty() ? rest : linked.toString(QUrl::FullyEncoded);
        return linkedGet(QUrl(address + (linked.hasQuery() ? '&' : '?') + page + size + text));
    }
    default:
        return authorizedGet(url);
    }
}

bool opdsProvider::parseSearchReply(const SearchQuery&, const QByteArray& body, SearchResult& result) {
    if (!isFeed(body))
        return false;
    result.items = parsePublications(QJsonDocument::fromJson(body).object(), replyAddress(), contentProviderId);
    return true;
}

QNetworkReply* opdsProvider::createBookInfoRequest(const Content::Book& book) {
    const QString address = book.metaValue("selfLink");
    return address.isEmpty() ? nullptr : linkedGet(QUrl(address));
}

void opdsProvider::parseBookInfoReply(Content::Book& book, const QByteArray& body) {
    parsePublicationDetails(book, QJsonDocument::fromJson(body).object());
}

QNetworkReply* opdsProvider::createBookActionRequest(const Content::Book& book, BookActionType type) {
    const QUrl address = addressWithId(url + "opds2/", book.localId);
    if (address.isEmpty())
        return nullptr;
    const QNetworkRequest request = makeRequest(address, authorization());
    QNetworkAccessManager& network = *NetworkManager::networkAccessManager();
    QNetworkReply* reply = type == BorrowBook   ? network.put(request, QByteArray())
                           : type == ReturnBook ? network.deleteResource(request)
                                                : nullptr;
    // The action carries the token, and its refusal is the token's.
    return reply && !token.isEmpty() ? carryingCredentials(reply) : reply;
}

void opdsProvider::parseBookActionReply(const QByteArray&, BookActionResult& result) {
    result.result = BookActionResult::Succeeded;
}

FileDownload* opdsProvider::getFileDownload(const Content::Book& book, const Content::Location& location) {
    // Without an output file the download fails when it is started.
    auto* download = new BookDownload(location.url, {}, book);
    download->token = tokenFor(download->url);
    // A link's own size is the file's; a publication's size only shows progress.
    (location.sizeIsExact ? download->expectedSize : download->sizeHint) = location.size;
    if (isHttpUrl(download->url)) {
        const QString extension = Content::getFormat(location.mimetype).value_or(Content::Format()).extension;
        download->reserveOutput(qts::makePath(workFolder, {book.title}), book.title, extension, book.id);
    }
    return download;
}

} // namespace bs::ContentProvider::Implementations
