#include "providers/news_catalogues/content_meta.h"

#include "core/book_download.h"
#include "core/deployment.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char contactUrlKey[] = "contact_url";

qint64 sizeOf(const QJsonValue& value) {
    constexpr double largest = 1e18;
    return static_cast<qint64>(std::clamp(value.toDouble(), -largest, largest));
}

void readBookJson(const QJsonObject& object, Content::Book& book) {
    book.id = object["id"].toString();
    book.title = object["title"].toString();
    book.author = object["author"].toString();
    book.edition = object["edition"].toString();
    book.language = object["language"].toString();

    const QJsonArray records = object["metadata"].toArray();
    if (records.isEmpty())
        return;
    const QJsonValue record = records.first();
    book.contentProviderId = record["content_provider_id"].toString();
    book.localId = record["local_id"].toString();
    book.thumbnailUrl = record["thumbnail_url"].toString();
    book.description = record["description"].toString();
    for (const QJsonValue pair : record["meta_nvp"].toArray())
        book.addMetaNvp(pair["name"].toString(), pair["value"].toString());
    for (const QJsonValue location : record["locations"].toArray())
        book.addLocation({location["url"].toString(), location["mime_type"].toString(), sizeOf(location["size"])});
}

} // namespace

bool ContentMeta::init(ContentProviderPtr provider) {
    baseUrl = provider->url;
    providerId = provider->contentProviderId;
    return true;
}

SearchResultFuturePtr ContentMeta::search(const SearchQuery& query) {
    const QString page = QString::number(query.pageNum);
    // The service expects standard Base64 in the path, with its "+", "/" and "=" as they are.
    const QString text = QString::fromLatin1(query.searchString.toUtf8().toBase64());
    const QUrl url = text.isEmpty() ? urlOf("list", {query.categoryFilter, query.sort, page})
                                    : urlOf("search", {query.categoryFilter, text, query.sort, page});

    const auto future = pendingSearch_.begin();
    pendingSearch_.await(httpGet(url), [this, pageNum = query.pageNum](const HttpResponse& response) {
        SearchResult result;
        result.total = pageNum;
        result.page = pageNum;
        if (response.ok() && parseBookList(response.body, result))
            pendingSearch_.complete(std::move(result));
        else
            pendingSearch_.fail();
    });
    return future;
}

Content::BookFuturePtr ContentMeta::getBookInfo(const Content::Book& book) {
    const auto future = pendingBookInfo_.begin();
    pendingBookInfo_.await(httpGet(urlOf("view", {book.id})), [this](const HttpResponse& response) {
        Content::Book described;
        if (response.ok())
            parseBook(response.body, described);
        pendingBookInfo_.complete(std::move(described));
    });
    return future;
}

FileDownload* ContentMeta::getFileDownload(const Content::Book& book, const Content::Location& location) {
    auto* download = new BookDownload(QUrl(location.url), QString());
    download->reserveOutput(workFolder, book.author + " - " + book.title, "book", book.id);
    return download;
}

bool ContentMeta::parseBookList(const QByteArray& json, SearchResult& result) {
    const auto document = QJsonDocument::fromJson(json);
    for (const QJsonValue entry : document.array()) {
        Content::Book book;
        readBookJson(entry.toObject(), book);
        result.items.append(std::move(book));
    }
    return document.isArray();
}

void ContentMeta::parseBook(const QByteArray& json, Content::Book& book) {
    if (const auto document = QJsonDocument::fromJson(json); !document.isNull())
        readBookJson(document.object(), book);
}

QUrl ContentMeta::urlOf(const QString& verb, const QStringList& arguments) const {
    return QUrl(baseUrl + verb + '/' + providerId + '/' + arguments.join('/') + '/');
}

FileDownload* Gutenberg::getFileDownload(const Content::Book& book, const Content::Location& location) {
    FileDownload* download = ContentMeta::getFileDownload(book, location);
    download->userAgent = "QuorvinBookshelf(+" + Deployment::value(contactUrlKey) + ')';
    return download;
}

} // namespace bs::ContentProvider::Implementations
