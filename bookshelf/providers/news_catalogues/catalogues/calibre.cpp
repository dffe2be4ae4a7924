#include "providers/news_catalogues/catalogues/calibre.h"

#include "providers/news_catalogues/shared/replies.h"

#include <QRegularExpression>

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

bool isBookshelf(const SearchQuery& query) {
    return query.categoryFilter == "bookshelf";
}

QString actionMessageOf(const HttpResponse& response) {
    if (const QJsonObject refusal = response.json(); response.status == httpForbidden && refusal.contains("error"))
        return refusal["error"].toString();
    const QString text = textOf(response);
    return text == "[]" ? QString() : text;
}

} // namespace

bool calibre::init(ContentProviderPtr provider) {
    apiUrl_ = provider->categories.renderInfoValue("apiUrl");
    if (const QString expires = provider->categories.renderInfoValue("expires"); !expires.isEmpty())
        loanDays_ = expires.toInt();
    return ContentMeta2::init(provider);
}

QNetworkReply* calibre::createLoginRequest() {
    return carryingCredentials(httpPost(QUrl(apiUrl_ + "user/auth"), formContentType,
                                        formEncoded({{"username", userName}, {"password", password}})));
}

void calibre::onLogin(const HttpResponse& response) {
    if (response.status == httpForbidden && !isOutage(response, signInShape()))
        finishLogin(LoginResult::WrongCredentials);
    else
        ContentMeta2::onLogin(response);
}

bool calibre::parseLoginReply(const QByteArray& body, QString&) {
    // A line end after the token would break every header that carries it, and a text with blanks is not a token.
    token_ = textOf(body, replyContentType()).trimmed();
    return !token_.isEmpty() && !token_.contains(QRegularExpression("\\s"));
}

void calibre::forgetCredentials() {
    ContentMeta2::forgetCredentials();
    token_.clear();
}

QNetworkReply* calibre::createSearchRequest(const SearchQuery& query) {
    if (!isBookshelf(query))
        return ContentMeta2::createSearchRequest(query);
    return httpGet(QUrl(apiUrl_ + "user/bookshelf?page=" + QString::number(query.pageNum) + "&size=10"),
                   {{"Authorization", bearerAuthorization(token_)}});
}

void calibre::onSearchResult(const HttpResponse& response) {
    if (!isBookshelf(lastQuery))
        return ContentMeta2::onSearchResult(response);
    logBody(response);
    const QByteArray localIds = textOf(response).toUtf8();
    // The bookshelf is a plain list of ids, empty when nothing is on loan; a page in its place is no such list.
    if (!response.ok() || (!localIds.trimmed().isEmpty() && sentenceOf(response).isEmpty()))
        return pendingSearch.fail();
    if (localIds.isEmpty())
        return pendingSearch.complete({});
    // The catalogue expects standard Base64 here, with its "+", "/" and "=" as they are.
    pendingSearch.await(httpGet(QUrl(url + providerIdentifier + "/lookup?localids=" + localIds.toBase64())),
                        [this](const HttpResponse& books) { ContentMeta2::onSearchResult(books); });
}

bool calibre::parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) {
    if (!ContentMeta2::parseSearchReply(query, body, result))
        return false;
    for (Content::Book& book : result.items) {
        book.flags = isBookshelf(query) ? ReturnBook : BorrowBook;
        if (!isBookshelf(query))
            book.locations.clear();
    }
    return true;
}

QNetworkReply* calibre::requestLoanChange(const QString& path, const QString& bookLocalId,
                                          const QString& change) const {
    const QUrl address = addressWithId(apiUrl_ + path, bookLocalId, change);
    if (address.isEmpty())
        return nullptr;
    return httpGet(address, {{"Authorization", bearerAuthorization(token_)}, {"Content-Type", bareFormContentType}});
}

QNetworkReply* calibre::createBookActionRequest(const Content::Book& book, BookActionType type) {
    if (type != BorrowBook && type != ReturnBook)
        return nullptr;
    // The server is used to the doubled slash that this makes.
    return requestLoanChange("/book/", book.localId, type == BorrowBook ? "/borrow" : "/return");
}

BookActionResultFuturePtr calibre::doBookAction(const Content::Book& book, BookActionType type) {
    const auto future = pendingBookAction.begin();
    pendingBookAction.await(logged(createBookActionRequest(book, type)), [this, type](const HttpResponse& response) {
        logBody(response);
        const bool done = isSuccessStatus(response.status);
        const bool explained = done || response.status == httpForbidden;
        pendingBookAction.complete({type, done ? BookActionResult::Succeeded : BookActionResult::Failed,
                                    explained ? actionMessageOf(response) : QString()});
    });
    return future;
}

bool calibre::bookDeleted(const QString& bookLocalID) {
    QNetworkReply* reply = token_.isEmpty() ? nullptr : requestLoanChange("book/", bookLocalID, "/return");
    if (!reply)
        return false;
    whenReplied(reply, this, [](const HttpResponse&) {});
    return true;
}

FileDownload* calibre::getFileDownload(const Content::Book& book, const Content::Location&) {
    return new calibreDownload(token_, QUrl(apiUrl_), book, loanDays_, workFolder);
}

calibreDownload::calibreDownload(QString bearerToken, QUrl server, const Content::Book& content, int loanDays,
                                 const QString& parentFolder)
    : FolderDownload(content, parentFolder), token_(std::move(bearerToken)), server_(std::move(server)) {
    url = QUrl(content.locations.value(0).url);
    book.addMetaNvp("Expires", QDateTime::currentDateTime().addDays(loanDays).toString(Qt::ISODate));
}

void calibreDownload::prepare() {
    if (!isHttpUrl(url))
        return fail();
    HttpHeaders headers{{"Content-Type", formContentType}};
    if (const QString token = tokenFor(url); !token.isEmpty())
        headers.append({"Authorization", bearerAuthorization(token)});
    await(httpGet(url, headers), [this](const HttpResponse& response) { onPrepareDownload(response); });
}

QString calibreDownload::tokenFor(const QUrl& address) const {
    return mayReceiveCredentials(server_, address) ? token_ : QString();
}

void calibreDownload::onPrepareDownload(const HttpResponse& response) {
    if (!response.ok())
        return fail();
    for (const QJsonValue entry : jsonArrayOf(response.body)) {
        // A file that is not on the web has no address, and fails the download.
        const QString link = entry["url"].toString();
        const QUrl address = linkedAddress(response.url, link);
        const QString name = link.section('/', -1);
        if (!addMember(address.toString(), name, wholeNumber(entry["size"].toDouble()), tokenFor(address)))
            return;
        if (file.fileName().isEmpty() || entry.toObject().contains("startfile"))
            setMainFile(name);
    }
    finishPrefetch();
}

} // namespace bs::ContentProvider::Implementations
