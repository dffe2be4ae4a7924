#include "providers/news_catalogues/catalogues/content_meta2.h"

#include "core/book_download.h"
#include "providers/news_catalogues/shared/replies.h"

#include <QJsonDocument>

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

void setDefault(Category& category, const QString& key, const QString& value) {
    if (category.renderInfoValue(key).isEmpty())
        category.setRenderInfo(key, value);
}

Category categoryOf(const QJsonObject& object) {
    Category category;
    category.name = object["name"].toString();
    category.filter = object["filter"].toString();
    for (const QJsonValue entry : object["ri"].toArray()) {
        if (entry.toArray().size() == 2)
            category.setRenderInfo(entry[0].toString(), entry[1].toString());
    }
    for (const QJsonValue child : object["sub"].toArray())
        category.children.append(categoryOf(child.toObject()));
    if (category.children.isEmpty()) {
        setDefault(category, "type", "search_result");
        setDefault(category, "search_result_type", "B");
    }
    return category;
}

Content::Book bookOf(const QJsonValue& entry) {
    Content::Book book;
    book.title = entry["title"].toString();
    book.author = entry["author"].toString();
    book.language = entry["language"].toString();
    book.localId = entry["localid"].toString();
    book.thumbnailUrl = entry["thumbnail"].toString();
    for (const QJsonValue pair : entry["nvp"].toArray()) {
        const QString name = pair[0].toString();
        const QString value = pair[1].toString();
        if (name == "description")
            book.description = value;
        else if (name == "edition")
            book.edition = value;
        else
            book.addMetaNvp(name, value);
    }
    for (const QJsonValue location : entry["locations"].toArray())
        book.addLocation({location[0].toString(), location[2].toString(), wholeNumber(location[1].toDouble())});
    book.generateId();
    return book;
}

} // namespace

bool ContentMeta2::init(ContentProviderPtr provider) {
    providerIdentifier = provider->categories.renderInfoValue("providerIdentifier");
    return BookProvider::init(provider);
}

QNetworkReply* ContentMeta2::createCategoriesRequest(const QString& categoryId) {
    return httpGet(QUrl(url + providerIdentifier + "/categories/" + categoryId));
}

std::optional<Category> ContentMeta2::parseCategoriesReply(const QByteArray& body, const QString&) {
    const auto document = QJsonDocument::fromJson(body);
    return document.isObject() ? std::optional(categoryOf(document.object())) : std::nullopt;
}

QNetworkReply* ContentMeta2::createSearchRequest(const SearchQuery& query) {
    const FormFields parameters{{"q", query.searchString.toUtf8().toBase64()},
                                {"filter", query.categoryFilter},
                                {"page", QString::number(query.pageNum)}};
    return httpGet(QUrl(url + providerIdentifier + "/search?" + formEncoded(parameters)));
}

bool ContentMeta2::parseSearchReply(const SearchQuery&, const QByteArray& body, SearchResult& result) {
    const auto document = QJsonDocument::fromJson(body);
    for (const QJsonValue entry : document.array()) {
        result.items.append(bookOf(entry));
        result.items.last().contentProviderId = contentProviderId;
    }
    return document.isArray();
}

FileDownload* ContentMeta2::getFileDownload(const Content::Book& book, const Content::Location& location) {
    auto* download = new BookDownload(QUrl(location.url), QString());
    download->reserveOutput(workFolder, book.author + " - " + book.title, "book", book.id);
    return download;
}

} // namespace bs::ContentProvider::Implementations
