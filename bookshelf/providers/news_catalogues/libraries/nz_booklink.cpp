#include "providers/news_catalogues/libraries/nz_booklink.h"

#include "providers/news_catalogues/libraries/nz_booklink_download.h"
#include "providers/news_catalogues/shared/replies.h"

#include <QJsonDocument>

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

constexpr int searchSize = 10;

enum class ListKind { Bookshelf, Epub, Genre, Recommended, Issues, Dates, Catalogue };

struct List {
    ListKind kind;
    QString id = {};
};

List listOf(const QString& filter) {
    constexpr std::pair<const char*, ListKind> prefixes[] = {{"cat_", ListKind::Genre},
                                                             {"rec_", ListKind::Recommended},
                                                             {"mag_", ListKind::Issues},
                                                             {"news_", ListKind::Dates}};
    for (const auto& [prefix, kind] : prefixes) {
        if (filter.startsWith(prefix, Qt::CaseInsensitive))
            return {kind, filter.section('_', 1)};
    }
    if (filter == "bookshelf")
        return {ListKind::Bookshelf};
    return {equalsIgnoringCase(filter, "epub") ? ListKind::Epub : ListKind::Catalogue};
}

bool comesWhole(ListKind kind) {
    return kind == ListKind::Issues || kind == ListKind::Dates || kind == ListKind::Recommended;
}

QJsonObject recommendationQuery(const QString& genre, const QString& text) {
    QJsonObject query;
    if (!text.isEmpty())
        query["keyword"] = text;
    if (!equalsIgnoringCase(genre, "all"))
        query["genre"] = genre;
    return query;
}

void addMarker(Content::Book& book, const char* marker) {
    book.addLocation({marker, marker});
}

void markAsOnBookshelf(Content::Book& book) {
    addMarker(book, booklink::daisyMarker);
    book.flags = ReturnBook;
}

Content::Book titleOf(const QJsonValue& entry, ListKind kind) {
    Content::Book book;
    book.title = entry["Title"].toString();
    book.author = entry["Author"].toString();
    book.localId = entry[kind == ListKind::Epub ? "Id" : "TitleNumber"].toString();
    book.description = entry["Synopsis"].toString();
    if (kind == ListKind::Bookshelf)
        markAsOnBookshelf(book);
    else if (kind == ListKind::Epub)
        addMarker(book, booklink::epubMarker);
    else
        book.flags = BorrowBook;
    return book;
}

Content::Book issueOf(const QJsonValue& entry) {
    Content::Book book;
    book.title = entry["Title"].toString() + " - " + entry["timeString"].toString();
    book.localId = entry["Id"].toString();
    addMarker(book, booklink::daisyMarker);
    book.setMetaValue("magazine", "true");
    return book;
}

Content::Book newspaperOf(const QString& date, const QString& newspaperId) {
    Content::Book book;
    book.title = date + newspaperId;
    addMarker(book, booklink::htmlMarker);
    book.setMetaValue("newspaper", "true");
    book.setMetaValue("newspaper_date", date);
    book.setMetaValue("newspaper_id", newspaperId);
    return book;
}

} // namespace

bool NZBooklink::init(ContentProviderPtr provider) {
    searchAll_ = provider->categories.renderInfoValue("searchAll");
    return BookProvider::init(provider);
}

QNetworkReply* NZBooklink::get(const QString& path) const {
    return httpGet(QUrl(url + path), authorization() + HttpHeaders{{"Content-Type", bareFormContentType}});
}

QNetworkReply* NZBooklink::post(const QString& path, const QJsonObject& body, const char* contentType) const {
    return httpPost(QUrl(url + path), contentType, QJsonDocument(body).toJson(), authorization());
}

QNetworkReply* NZBooklink::createLoginRequest() {
    // There is no login as such; a search shows whether the token is good.
    return carryingCredentials(httpPost(QUrl(url + "search"), jsonContentType,
                                        R"({"keyword":"", "Page":0, "SortBy":"alphabetical", "searchSize":10})",
                                        authorization()));
}

void NZBooklink::onLogin(const HttpResponse& response) {
    if (response.status == httpForbidden && !isOutage(response, signInShape()))
        finishLogin(LoginResult::Failed, sentenceOf(response));
    else
        BookProvider::onLogin(response);
}

bool NZBooklink::parseLoginReply(const QByteArray& body, QString&) {
    return QJsonDocument::fromJson(body).isArray();
}

QNetworkReply* NZBooklink::createCategoriesRequest(const QString& categoryId) {
    const QString name = categoryId.toLower();
    if (name == "book" || name == "rec_book")
        return get("genre/list");
    if (name == "newspapers")
        return get("newspaper/list");
    return name == "magazines" ? post("magazine/search", {{"title", ""}}) : nullptr;
}

std::optional<Category> NZBooklink::parseCategoriesReply(const QByteArray& body, const QString& categoryId) {
    Category root;
    const auto document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return std::nullopt;
    const auto addLeaves = [&](const char* nameField, const QString& prefix, Opens opens, const QString& allFilter) {
        if (!searchAll_.isEmpty() && !allFilter.isEmpty())
            root.children.append(leafCategory(searchAll_, allFilter, opens));
        for (const QJsonValue entry : document.array())
            root.children.append(leafCategory(entry[nameField].toString(), prefix + entry["Id"].toString(), opens));
    };
    const QString name = categoryId.toLower();
    if (name == "book")
        addLeaves("Name", "cat_", Opens::Search, searchAll_);
    else if (name == "rec_book")
        addLeaves("Name", "rec_", Opens::List, "rec_all");
    else if (name == "magazines")
        addLeaves("Title", "mag_", Opens::List, {});
    else if (name == "newspapers")
        addLeaves("Name", "news_", Opens::List, {});
    return root;
}

QNetworkReply* NZBooklink::createSearchRequest(const SearchQuery& query) {
    const List list = listOf(query.categoryFilter);
    const int page = zeroBasedPage(query.pageNum);
    if (page > 0 && comesWhole(list.kind))
        return nullptr;

    QJsonObject search{{"page", page}, {"searchSize", searchSize}, {"keyword", query.searchString}};
    switch (list.kind) {
    case ListKind::Bookshelf:
        return post("list_library", {{"page", page}}, bareFormContentType);
    case ListKind::Issues:
        return post("magazine/issues", {{"Id", list.id}});
    case ListKind::Dates:
        return post("newspaper/dates", {{"id", list.id}});
    case ListKind::Recommended:
        return post("search/recommended", recommendationQuery(list.id, query.searchString));
    case ListKind::Epub:
        return post("epub/search", search);
    case ListKind::Genre:
        if (query.searchString.isEmpty())
            return post("genre/search",
                        {{"page", page}, {"searchSize", searchSize}, {"code", QJsonObject{{"Id", list.id}}}});
        search["genre"] = list.id;
        break;
    case ListKind::Catalogue:
        break;
    }
    return post("search", search);
}

bool NZBooklink::parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) {
    const List list = listOf(query.categoryFilter);
    const auto document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return false;
    QString previousDate;
    for (const QJsonValue entry : document.array()) {
        if (list.kind != ListKind::Dates)
            result.items.append(list.kind == ListKind::Issues ? issueOf(entry) : titleOf(entry, list.kind));
        else if (const QString date = entry.toString(); date != std::exchange(previousDate, date))
            result.items.append(newspaperOf(date, list.id));
    }
    for (Content::Book& book : result.items) {
        book.language = "english";
        book.contentProviderId = contentProviderId;
        book.generateId();
    }
    return true;
}

QNetworkReply* NZBooklink::createBookInfoRequest(const Content::Book& book) {
    if (booklink::kindOf(book) != booklink::ItemKind::Daisy)
        return nullptr;
    const QByteArray ids = QJsonDocument(QJsonArray{book.localId}).toJson(QJsonDocument::Compact);
    return httpPost(QUrl(url + "in_library"), jsonContentType, ids, authorization());
}

void NZBooklink::parseBookInfoReply(Content::Book& book, const QByteArray& body) {
    const auto document = QJsonDocument::fromJson(body);
    if (document[book.localId].toBool())
        markAsOnBookshelf(book);
    else if (!document.isNull())
        book.flags = BorrowBook;
}

QNetworkReply* NZBooklink::createBookActionRequest(const Content::Book& book, BookActionType type) {
    if (type != BorrowBook && type != ReturnBook)
        return nullptr;
    return get((type == BorrowBook ? "add_library?id=" : "remove_library?id=") + percentEncoded(book.localId));
}

void NZBooklink::parseBookActionReply(const QByteArray&, BookActionResult& result) {
    result.result = BookActionResult::Succeeded;
}

FileDownload* NZBooklink::getFileDownload(const Content::Book& book, const Content::Location&) {
    return new NZBooklinkFileDownload(authorization(), book, workFolder, url);
}

} // namespace bs::ContentProvider::Implementations
