#include "providers/news_catalogues/catalogues/quorvin_test_catalogue.h"

#include "core/outage.h"
#include "core/xml_reader.h"
#include "providers/news_catalogues/shared/downloads.h"
#include "providers/news_catalogues/shared/replies.h"

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

QString valueOf(const QXmlStreamAttributes& attributes, const char* name, const QString& fallback = {}) {
    return attributes.hasAttribute(name) ? attributes.value(name).toString() : fallback;
}

Content::Book bookOf(const QXmlStreamAttributes& attributes, const QString& providerId) {
    Content::Book book;
    book.title = valueOf(attributes, "title");
    book.author = valueOf(attributes, "author");
    book.language = valueOf(attributes, "language");
    book.edition = valueOf(attributes, "edition");
    book.description = valueOf(attributes, "description");
    book.thumbnailUrl = valueOf(attributes, "thumbnail");
    book.generateId();
    book.localId = book.id;
    book.contentProviderId = providerId;
    book.addLocation(
        {valueOf(attributes, "uri"), valueOf(attributes, "mimetype"), valueOf(attributes, "size", "1").toLongLong()});
    return book;
}

} // namespace

bool QuorvinTest::init(ContentProviderPtr provider) {
    providerId_ = provider->contentProviderId;
    baseUrl_ = provider->url;
    rootCategory_ = provider->categories;
    listFile_ = rootCategory_.renderInfoValue("listXml");
    if (listFile_.isEmpty())
        listFile_ = "list.xml";
    return true;
}

LoginResultFuturePtr QuorvinTest::login(const UserCredentials& credentials) {
    const auto future = pendingLogin_.begin();
    authorization_ = {{"Authorization", basicAuthorization(credentials.username, credentials.password)}};
    QNetworkReply* catalogue = carryingCredentials(httpGet(QUrl(baseUrl_ + listFile_), authorization_));
    pendingLogin_.await(catalogue, [this](const HttpResponse& response) {
        // Only HTTP authentication turns the reader down; another status said nothing of them.
        int status = LoginResult::ConnectionTimeout;
        if (!isOutage(response, signInShape()) && response.status == HttpStatus::Unauthorized)
            status = LoginResult::WrongCredentials;
        else if (!isOutage(response, signInShape()) && response.ok())
            status = LoginResult::Success;
        if (status == LoginResult::Success)
            readCatalogue(response);
        pendingLogin_.complete({.status = status, .contentProviderId = providerId_});
    });
    return future;
}

void QuorvinTest::readCatalogue(const HttpResponse& response) {
    catalogue_.clear();
    qts::readXmlText(xmlTextOf(response), [this](const QString& name, const QXmlStreamAttributes& attributes) {
        if (name == "category")
            catalogue_.append({valueOf(attributes, "name", "missing-name"), {}});
        if (catalogue_.isEmpty())
            return;
        QVector<Content::Book>& books = catalogue_.last().books;
        if (name == "book")
            books.append(bookOf(attributes, providerId_));
        else if (name == "meta" && !books.isEmpty())
            books.last().addMetaNvp(valueOf(attributes, "name"), valueOf(attributes, "value"));
    });
}

LoginStatus QuorvinTest::logout() {
    pendingLogin_.cancel();
    catalogue_.clear();
    authorization_.clear();
    return LoggedOut;
}

CategoryFuturePtr QuorvinTest::getCategories(const QString&) {
    Category root = rootCategory_;
    root.setRenderInfo("category_update_login", "");
    root.setRenderInfo("category_update_id", "");
    for (const CatalogueCategory& category : std::as_const(catalogue_))
        root.children.append(leafCategory(category.name, category.name, Opens::List));
    return qts::resolvedFuture(root);
}

SearchResultFuturePtr QuorvinTest::search(const SearchQuery& query) {
    SearchResult result;
    result.total = query.pageNum;
    result.page = query.pageNum;
    const auto category = std::ranges::find(catalogue_, query.categoryFilter, &CatalogueCategory::name);
    const qint64 skip = std::max<qint64>(query.pageNum - 1LL, 0) * query.pageSize;
    if (category != catalogue_.end() && skip < category->books.size())
        result.items = category->books.mid(static_cast<int>(skip), query.pageSize);
    return qts::resolvedFuture(result);
}

FileDownload* QuorvinTest::getFileDownload(const Content::Book& book, const Content::Location& location) {
    auto* download = new AuthorisedDownload(QUrl(baseUrl_ + location.url), authorization_, QUrl(baseUrl_));
    download->reserveOutput(workFolder, book.author + " - " + book.title, "book", book.id);
    return download;
}

} // namespace bs::ContentProvider::Implementations
