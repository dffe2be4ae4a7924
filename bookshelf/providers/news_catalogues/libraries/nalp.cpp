#include "providers/news_catalogues/libraries/nalp.h"

#include "core/deployment.h"
#include "providers/news_catalogues/shared/replies.h"

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

using Fields = QMap<QString, QString>;

constexpr int booksPerPage = 10;
constexpr int categoriesPerPage = 100;

struct DownloadFormat {
    const char* name;
    const char* mimeType;
    const char* id;
};

constexpr DownloadFormat namedFormats[] = {{"DAISY Audio Only", "application/x-daisy202AudioOnly+zip", "6"},
                                           {"DAISY Text Only", "application/x-daisy202TextOnly+zip", "7"},
                                           {"text", "text/plain+zip", "13"},
                                           {"Formatted Braille", "application/x-brf", "18"},
                                           {"DAISY Multimedia", "application/x-daisy202TextAndAudio+zip", "20"},
                                           {"EPUB Audio", "application/epub3+zip+zip", "21"},
                                           {"EPUB Text Only", "application/epub+zip+zip", "22"},
                                           {"Structured Epub without proofreading", "application/epub+zip+zip", "24"}};
constexpr DownloadFormat formatFamilies[] = {{"epub", "application/epub3+zip+zip", "22"},
                                             {"daisy", "application/x-daisy202+zip", "6"}};

QString apiKey() {
    return Deployment::value("nalp_api_key", "D3F1A0C6E2B9D5F7A1C3E6B0D2F4A8C5E7B1D9F3A6C0E4B2D8F5A7C1E3B9D");
}

const DownloadFormat* findFormat(const QString& name) {
    for (const DownloadFormat& format : namedFormats) {
        if (equalsIgnoringCase(name, format.name))
            return &format;
    }
    for (const DownloadFormat& family : formatFamilies) {
        if (name.contains(family.name, Qt::CaseInsensitive))
            return &family;
    }
    return nullptr;
}

QVector<Fields> resultsOf(const QByteArray& body, const QByteArray& contentType) {
    QVector<Fields> results;
    Fields fields;
    forEachElement(
        body,
        [&](const XmlElement& element) {
            if (element.name == "result")
                results.append(std::exchange(fields, {}));
            else if (element.isInside("result") && !element.content.isEmpty())
                fields[element.name] += element.text();
        },
        contentType);
    return results;
}

qint64 sizeOf(const QString& text) {
    if (text.contains("KB"))
        return byteCount(text, "KB", kilobyte);
    return text.contains("MB") ? byteCount(text, "MB", megabyte) : 0;
}

/// Gives the address of the file; empty while the library is still preparing it.
QString readBookshelfState(const Fields& fields, Content::Book& book) {
    const QString availability = fields["available-to-download"];
    const QString address = fields["downloadUrl"];
    const bool isReady = availability == "Available for Download" && !address.isEmpty();
    book.addMetaNvp("downloadUrl", address);
    book.addMetaNvp("X-Available to download", isReady ? "Yes" : availability);
    book.addMetaNvp("fromLibraryBookshelf", "True");
    if (!isReady)
        book.title += " (" + availability + ')';
    return isReady ? address : QString();
}

Content::Book bookOf(const Fields& fields, bool onBookshelf) {
    Content::Book book;
    book.title = fields["title"];
    book.author = fields["author"];
    book.generateId();
    book.description = fields["brief-synopsis"];
    book.localId = fields["id"];
    book.flags = onBookshelf ? NoAction : BorrowBook;
    const QString address = onBookshelf ? readBookshelfState(fields, book) : QString();

    constexpr std::pair<const char*, const char*> pairs[] = {{"freely-available", "X-Freely Available"},
                                                             {"isbn13", "X-ISBN"},
                                                             {"publisher", "X-Publisher"},
                                                             {"download-format", "X-Download Format"},
                                                             {"download-format", "download-format"}};
    for (const auto& [field, name] : pairs) {
        if (fields.contains(field))
            book.addMetaNvp(name, fields[field]);
    }
    if (const DownloadFormat* format = findFormat(fields["download-format"])) {
        book.addMetaNvp("download-formatId", format->id);
        book.addLocation({address, format->mimeType, Content::cappedSize(sizeOf(fields["dtbook-size"]))});
    }
    return book;
}

} // namespace

bool NALP::init(ContentProviderPtr provider) {
    categoriesTemplate_ = provider->categories.findByRenderInfo("categories", "1").value(0);
    gradesTemplate_ = provider->categories.findByRenderInfo("grades", "1").value(0);
    return BookProvider::init(provider);
}

HttpHeaders NALP::credentials() const {
    return {{"Authorization", basicAuthorization(userName, password)}, {"strapikey", apiKey().toUtf8()}};
}

QNetworkReply* NALP::postAsReader(const QString& path, const HttpHeaders& parameters) const {
    return httpPost(QUrl(url + path), formContentType, {}, credentials() + parameters);
}

QNetworkReply* NALP::getList(const QString& path, int page, int pageSize) const {
    return httpGet(QUrl(url + path + QString("/page/%1/limit/%2/format/xml?API_key=").arg(page).arg(pageSize) +
                        percentEncoded(apiKey())));
}

bool NALP::parseLoginReply(const QByteArray& body, QString&) {
    bool namesUser = false;
    QString summary = "NALP response:\n";
    for (const Fields& fields : resultsOf(body, replyContentType())) {
        namesUser |= fields.contains("name");
        for (auto field = fields.begin(); field != fields.end(); ++field) {
            const QString pair = field.key() + '=' + field.value();
            summary += "    " + field.key() + ": " + (maskSecrets(pair) == pair ? field.value() : "***") + '\n';
        }
    }
    log(textOf(body, replyContentType()));
    log(summary);
    return namesUser;
}

QNetworkReply* NALP::createCategoriesRequest(const QString& categoryId) {
    return categoryId.isEmpty() ? nullptr : getList(categoryId.mid(1), 1, categoriesPerPage);
}

std::optional<Category> NALP::parseCategoriesReply(const QByteArray& body, const QString& categoryId) {
    Category list = categoryId.startsWith('C') ? categoriesTemplate_ : gradesTemplate_;
    const QString filterStart = 'B' + list.renderInfoValue("url") + '/';
    for (const Fields& fields : resultsOf(body, replyContentType()))
        list.children.append(leafCategory(fields["title"], filterStart + fields["title"], Opens::List));
    return list;
}

QNetworkReply* NALP::createSearchRequest(const SearchQuery& query) {
    const QString kind = query.categoryFilter.left(1);
    const QString path = query.categoryFilter.mid(1);
    if (kind == "S")
        return getList(path + '/' + percentEncoded(query.searchString), query.pageNum, booksPerPage);
    if (kind == "B") // The path ends in a category's title, which may hold any character.
        return getList(QUrl::toPercentEncoding(path, "/"), query.pageNum, booksPerPage);
    if (kind == "P")
        return getList(path + '/' + QDate::currentDate().toString(Qt::ISODate), query.pageNum, booksPerPage);
    if (kind != "X")
        return nullptr;
    return postAsReader(
        path,
        {{"page", QByteArray::number(query.pageNum)}, {"limit", QByteArray::number(booksPerPage)}, {"format", "xml"}});
}

bool NALP::parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) {
    QString summary = "NALP response:\n";
    for (const Fields& fields : resultsOf(body, replyContentType())) {
        Content::Book book = bookOf(fields, query.categoryFilter.startsWith('X'));
        book.contentProviderId = contentProviderId;
        summary += "    " + book.title + ": " + book.author + '\n';
        result.items.append(book);
    }
    log(summary);
    return true;
}

QNetworkReply* NALP::createBookActionRequest(const Content::Book& book, BookActionType type) {
    if (type != BorrowBook)
        return nullptr;
    const QString formatId = book.metaValue("download-formatId");
    log("BookId: " + book.localId + "\nFormatId: " + formatId + '\n');
    // The id comes from the service, and a line end in it would start a header of its own.
    HttpHeaders parameters{{"bookId", book.localId.simplified().toUtf8()}};
    if (!formatId.isEmpty())
        parameters.append({"formatId", formatId.toUtf8()});
    return postAsReader("raiseBookDownloadRequest", parameters);
}

void NALP::parseBookActionReply(const QByteArray& body, BookActionResult& result) {
    forEachElement(
        body,
        [&](const XmlElement& element) {
            if (element.name == "string")
                result.message += element.text();
        },
        replyContentType());
    // Without the service's own words the application says that the request failed.
    if (result.message.isEmpty())
        return log("The service did not confirm the request");
    result.result = BookActionResult::Succeeded;
    log(result.message);
}

FileDownload* NALP::getFileDownload(const Content::Book& book, const Content::Location& location) {
    log("Downloading: " + location.url + "\nUsername: " + userName + '\n');
    // The service expects a "?" here even when the address has a query already.
    auto* download =
        new NALPBookDownload(QUrl(location.url + "?strapikey=" + percentEncoded(apiKey())), credentials(), QUrl(url));
    download->reserveOutput(workFolder, book.title, {}, book.id);
    return download;
}

void NALPBookDownload::OnHttpError(int) {
    // The description quotes the address, and with it the key.
    errorMessage = "Failed with error: " + QString::number(reply->error()) + " - " + maskSecrets(reply->errorString());
}

} // namespace bs::ContentProvider::Implementations
