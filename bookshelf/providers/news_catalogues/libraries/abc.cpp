#include "providers/news_catalogues/libraries/abc.h"

#include "providers/news_catalogues/shared/replies.h"

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

constexpr int titlesPerPage = 10;

/// Empty for a format that cannot be read here.
QString mimeTypeOf(const QString& format) {
    static const QHash<QString, QString> types = {{"Daisy Audio With Text", "application/x-daisy202TextAndAudio+zip"},
                                                  {"Daisy Audio", "application/x-daisy202AudioOnly+zip"},
                                                  {"Daisy Text", "application/x-daisy3TextOnly+zip"},
                                                  {"MP3 Audio", "application/mp3+zip"},
                                                  {"Epub Text", "application/epub+zip+zip"},
                                                  {"Epub With Audio and Text", "application/epub3+zip+zip"},
                                                  {"Rich Text Format (RTF)", "text/rtf+zip"},
                                                  {"MS Word", "application/msword+zip"},
                                                  {"NLS Audio", "application/x-daisy3AudioOnly+zip"},
                                                  {"TXT", "text/plain+zip"}};
    return types.value(format);
}

QNetworkReply* getWithToken(const QString& address, const QString& token) {
    return httpGet(QUrl(address), {{"Authorization", bearerAuthorization(token)}});
}

} // namespace

bool ABCWipo::init(ContentProviderPtr provider) {
    record_ = provider;
    return BookProvider::init(provider);
}

QNetworkReply* ABCWipo::createLoginRequest() {
    if (userName != tokenUserName)
        return nullptr;
    token_ = password;
    return carryingCredentials(getWithToken(url + "producers", token_));
}

bool ABCWipo::parseLoginReply(const QByteArray& body, QString&) {
    // The service's list of its producers is its welcome; an answer that carries an error is none.
    const QJsonObject answer = jsonObjectOf(body);
    if (!answer.value("producers").isArray() || answer.contains("error"))
        return false;
    producerNames_.clear();
    std::multimap<QString, QString> acronymsByLabel;
    for (const QJsonValue producer : answer.value("producers").toArray()) {
        const QString name = producer["producerName"].toString();
        const QString acronym = producer["producerAcronym"].toString();
        producerNames_.insert(acronym, name);
        acronymsByLabel.emplace(producer["producerCountry"].toString() + ", " + name, acronym);
    }
    QString items;
    for (const auto& [label, acronym] : acronymsByLabel)
        items += label + '|' + acronym + ';';
    if (!std::exchange(filtersAdded_, true))
        offerFilters(items);
    return true;
}

void ABCWipo::offerFilters(const QString& producerItems) {
    Category& root = record_->categories;
    int count = std::max(root.renderInfoValue("advFilterCount").toInt(), 0);
    const auto add = [&](const QString& name, const QString& items) {
        root.setRenderInfo("advFilterName" + QString::number(count), name);
        root.setRenderInfo("advFilterItems" + QString::number(count), items);
        ++count;
    };
    if (count == 0) {
        add("Format|includeFormat", "Daisy Audio With Text|1;Daisy Audio|2;Daisy Text|4;MP3 Audio|9;EPUB|14;"
                                    "Epub With Audio and Text|16;PDF|18;MS Word|19;NLS Audio|21;Text|22;");
        add("Language|includeLanguage", "Arabic|ar;German|de;English|en;French|fr;Hebrew|he;Portuguese|pt;Spanish|es;");
    }
    if (!producerItems.isEmpty())
        add("Producer|includeProducer", producerItems);
    root.setRenderInfo("advFilterCount", QString::number(count));
}

void ABCWipo::forgetCredentials() {
    BookProvider::forgetCredentials();
    token_.clear();
}

QNetworkReply* ABCWipo::createSearchRequest(const SearchQuery& query) {
    QString address = url + "search/book?keyword=" + percentEncoded(query.searchString);
    if (!query.advSearchFilter.contains("includeFormat"))
        address += "&excludeFormat=3,6,7,8,10,15,17";
    if (!query.advSearchFilter.isEmpty())
        address += '&' + query.advSearchFilter;
    if (query.categoryFilter == "latest")
        address += "&sort=dateAdded";
    address +=
        QString("&limit=%1&offset=%2").arg(titlesPerPage).arg(qint64{titlesPerPage} * zeroBasedPage(query.pageNum));
    return getWithToken(address, token_);
}

bool ABCWipo::parseSearchReply(const SearchQuery&, const QByteArray& body, SearchResult& result) {
    const QJsonObject found = jsonObjectOf(body);
    if (!found["numFound"].isDouble())
        return false;
    if (found["numFound"].toDouble() < 1)
        return true;
    for (const QJsonValue document : found["docs"].toArray())
        result.items.append(bookOf(document));
    return true;
}

Content::Book ABCWipo::bookOf(const QJsonValue& document) const {
    Content::Book book;
    book.id = document["abcId"].toString();
    book.localId = book.id;
    book.title = document["title"].toString();
    book.author = document["author"].toString();
    book.language = document["language"].toString();
    book.description = document["summary"].toString();
    book.contentProviderId = contentProviderId;

    if (const QString acronym = document["producer"].toString(); !acronym.isEmpty())
        book.addMetaNvp("X-Producer",
                        producerNames_.contains(acronym) ? acronym + ", " + producerNames_[acronym] : acronym);
    constexpr std::pair<const char*, const char*> pairs[] = {
        {"X-Identifier", "abcId"},       {"X-Language", "language"},   {"X-ISBN", "sourcePublicationIsbn13"},
        {"X-Narrator", "narrator"},      {"X-Publisher", "publisher"}, {"X-producerdate", "dateadded"},
        {"X-DateUpdated", "dateUpdated"}};
    for (const auto& [name, field] : pairs) {
        if (const QString value = document[field].toString(); !value.isEmpty())
            book.addMetaNvp(name, value);
    }
    book.addLocation({{}, mimeTypeOf(document["format"].toString()), document["fileSize"].toString().toLongLong()});
    return book;
}

FileDownload* ABCWipo::getFileDownload(const Content::Book& book, const Content::Location&) {
    auto* download = new ABCWipoBookDownload(token_, url);
    download->setBook(book);
    download->reserveOutput(workFolder, book.title, "zip", book.id);
    return download;
}

void ABCWipoBookDownload::prepare() {
    await(getWithToken(baseUrl_ + "download/title?abcId=" + percentEncoded(book.id), token_),
          [this](const HttpResponse& response) { onPrepareDownload(response); });
}

void ABCWipoBookDownload::onPrepareDownload(const HttpResponse& response) {
    const QJsonObject answer = response.json();
    if ((!response.ok() && response.status != HttpStatus::Created) || answer.contains("error"))
        return fail();
    QString address = answer["body"].toString();
    if (address.startsWith('"'))
        address.remove(0, 1);
    if (address.endsWith('"'))
        address.chop(1);
    transferFrom(address);
}

} // namespace bs::ContentProvider::Implementations
