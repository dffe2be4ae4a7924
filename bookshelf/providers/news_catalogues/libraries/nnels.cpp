#include "providers/news_catalogues/libraries/nnels.h"

#include "core/file_names.h"
#include "providers/news_catalogues/shared/replies.h"

#include <QJsonDocument>

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

constexpr QLatin1String browsePrefix("cat_", 4);

QNetworkReply* getWithToken(const QString& address, const QString& accessToken) {
    return httpGet(QUrl(address), {{"access-token", accessToken.toUtf8()}});
}

/// Empty for an id that names no list.
QString listNameOf(const QString& categoryId) {
    static const QHash<QString, QString> names = {
        {"genres", "genre"}, {"subject", "subject"}, {"collection", "collection"}};
    return names.value(categoryId);
}

QString idOf(const QJsonValue& number) {
    return QString::number(wholeNumber(number.toDouble()));
}

QJsonValue attributesOf(const QByteArray& body) {
    return jsonObjectOf(body).value("data")["attributes"];
}

QString mimeTypeOf(const QString& format) {
    static const QHash<QString, QString> types = {
        {"mp3", "application/mp3+nnels"},
        {"epub2", "application/epub+zip"},
        {"epub3", "application/epub+zip"},
        {"daisy202-fulltextandaudio", "application/x-daisy202TextAndAudio+zip"},
        {"daisy3-fulltextandaudio", "application/x-daisy3TextAndAudio+zip"},
        {"brf-electronicbraille", "application/x-brf"},
        {"pdf", "application/pdf"},
        {"doc", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"}};
    return types.value(format, "application/x-daisy202AudioOnly+zip");
}

} // namespace

bool NNELS::init(ContentProviderPtr provider) {
    searchAllFilter_ = provider->categories.renderInfoValue("searchAll");
    return BookProvider::init(provider);
}

QNetworkReply* NNELS::createLoginRequest() {
    return carryingCredentials(
        httpGet(QUrl(url + "/login-token/"), {{"Authorization", basicAuthorization(userName, password)}}));
}

bool NNELS::parseLoginReply(const QByteArray& body, QString&) {
    const QJsonObject answer = jsonObjectOf(body);
    accessToken_ = answer["access_token"].toString();
    return answer.contains("access_token");
}

void NNELS::forgetCredentials() {
    BookProvider::forgetCredentials();
    accessToken_.clear();
}

QNetworkReply* NNELS::createCategoriesRequest(const QString& categoryId) {
    const QString list = listNameOf(categoryId);
    return getWithToken(url + "/v1.0/" + (list.isEmpty() ? "collection" : list), accessToken_);
}

std::optional<Category> NNELS::parseCategoriesReply(const QByteArray& body, const QString& categoryId) {
    Category root;
    const auto document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    if (listNameOf(categoryId).isEmpty())
        return root;
    if (!searchAllFilter_.isEmpty())
        root.children.append(leafCategory(searchAllFilter_, searchAllFilter_, Opens::List));
    for (const QJsonValue entry : document["data"].toArray())
        root.children.append(leafCategory(entry["label"].toString(), browsePrefix + idOf(entry["id"]), Opens::Search));
    return root;
}

QNetworkReply* NNELS::createSearchRequest(const SearchQuery& query) {
    const QString& filter = query.categoryFilter;
    const QString search = url + "/v1.2/basicSearch/" + percentEncoded(query.searchString);
    const bool browses = filter.startsWith(browsePrefix, Qt::CaseInsensitive);
    if (!browses && filter != "bookshelf")
        return getWithToken(search + "?page=" + QString::number(query.pageNum) + "&range=10", accessToken_);
    // The other lists come whole, as the first page.
    if (query.pageNum > 1)
        return nullptr;
    return getWithToken(browses ? search + "?nid=" + percentEncoded(filter.mid(browsePrefix.size())) : url,
                        accessToken_);
}

bool NNELS::parseSearchReply(const SearchQuery&, const QByteArray& body, SearchResult& result) {
    const QJsonValue data = jsonObjectOf(body).value("data");
    if (!data.isArray())
        return false;
    for (const QJsonValue entry : data[0].toArray()) {
        Content::Book book;
        book.language = "english";
        book.contentProviderId = contentProviderId;
        book.title = entry["title"].toString();
        book.author = entry["author"].toString();
        book.description = entry["abstract"].toString();
        book.localId = idOf(entry["entity_id"]);
        book.generateId();
        result.items.append(book);
    }
    return true;
}

QNetworkReply* NNELS::createBookInfoRequest(const Content::Book& book) {
    return getWithToken(url + "/v1.2/repositoryItems/" + percentEncoded(book.localId), accessToken_);
}

void NNELS::parseBookInfoReply(Content::Book& book, const QByteArray& body) {
    const QJsonValue attributes = attributesOf(body);
    for (const QJsonValue language : attributes["languages"].toArray())
        book.addMetaNvp("X-Language", language.toString());
    for (const QJsonValue isbn : attributes["isbn"].toArray())
        book.addMetaNvp("X-ISBN", isbn.toString());
    for (const QJsonValue cover : attributes["cover_art"].toArray())
        book.thumbnailUrl = cover["results"]["path"].toString(book.thumbnailUrl);
    for (const QJsonValue date : attributes["published_date"].toArray()) {
        if (!date["dc_date"].isUndefined())
            book.addMetaNvp("X-Date", date["dc_date"].toString());
    }
    const QJsonObject resource = attributes["file_resource_hint"][0].toObject();
    if (resource.contains("id"))
        book.setMetaValue("fileId", resource["id"].toString());
    if (resource.contains("format_short"))
        book.addLocation({{}, mimeTypeOf(resource["format_short"].toString())});
}

FileDownload* NNELS::getFileDownload(const Content::Book& book, const Content::Location&) {
    return new NNELSFileDownload(url, accessToken_, book, workFolder);
}

void NNELSFileDownload::prepare() {
    const QString fileId = book.metaValue("fileId");
    if (fileId.isEmpty())
        return fail();
    await(getWithToken(baseUrl_ + "/v1.1/fileResources/" + percentEncoded(fileId), accessToken_),
          [this](const HttpResponse& response) { onPrepareDownload(response); });
}

void NNELSFileDownload::onPrepareDownload(const HttpResponse& response) {
    if (!response.ok())
        return fail();
    transferSingle(attributesOf(response.body)["s3_info"]["s3_path_signed"].toString(),
                   qts::toSafeFileName(book.title + '-' + book.author) + ".zip");
}

} // namespace bs::ContentProvider::Implementations
