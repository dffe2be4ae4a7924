#include "providers/news_catalogues/libraries/getem.h"

#include "core/deployment.h"
#include "core/network_manager.h"
#include "providers/news_catalogues/libraries/getem_download.h"
#include "providers/news_catalogues/shared/replies.h"

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

constexpr int httpNotAcceptable = 406;
constexpr char defaultLoginFailMessage[] =
    "Eğer GETEM üyeliğiniz varsa, Lumen Quill kullanabilmeniz için kullanıcı adınızda Türkçe karakter bulunmaması "
    "gerekli. Aksi taktirde kullanıcı adınızı değiştirmek için lütfen GETEM’le temas kurun.";

constexpr char mostViewed[] = "views/servis_en_cok_goruntulenen_kitaplar.xml";
constexpr char recentlyAdded[] = "views/servis_en_son_eklenenler.xml";
constexpr char humanVoice[] = "insan%20sesi%20mp3";
constexpr char computerVoice[] = "bilgisayar%20sesi%20mp3";

QString serviceRoot() {
    return Deployment::value("getem_url");
}

QString loginUrl() {
    return serviceRoot() + "?q=userservice/user/login.xml";
}

/// The script decodes the forwarded address once, and the service decodes its values again.
QString forwardedValue(const QString& text) {
    return percentEncoded(percentEncoded(text));
}

/// Inside a forwarded address "%26" parts the parameters. The service spells the page size in two ways.
QString cataloguePath(const QString& format, const QString& type, const QString& text, const QString& page) {
    return "views/servis_katalog.xml%26field_kategorisi_value=Bitirildi%26field_formati_value=" + format +
           "%26field_dil_value=All%26type=" + type +
           "%26field_alindigikurum_value=All%26combine=" + forwardedValue(text) + "%26body_value_1%26" +
           (format == "All" ? "item" : "items") + "_per_page=10" + page + "%26display_id=services_1";
}

/// Empty for a filter that names no list.
QString listPath(const SearchQuery& query) {
    const int pageIndex = zeroBasedPage(query.pageNum);
    const QString page = pageIndex > 0 ? "%26page=" + QString::number(pageIndex) : QString();
    const auto chart = [&](const char* view, const char* format) {
        return view + page + "%26field_formati_value=" + format + "%26display_id=services_1";
    };
    const QHash<QString, QString> paths = {
        {"search_human", cataloguePath(humanVoice, "All", query.searchString, page)},
        {"search_computer", cataloguePath(computerVoice, "All", query.searchString, page)},
        {"text_only_books", cataloguePath("metin", "All", query.searchString, page)},
        {"audio_described", cataloguePath("All", "sesli_betimleme", query.searchString, page)},
        {"most_viewed_human", chart(mostViewed, humanVoice)},
        {"most_viewed_computer", chart(mostViewed, computerVoice)},
        {"recently_added_human", chart(recentlyAdded, humanVoice)},
        {"recently_added_computer", chart(recentlyAdded, computerVoice)}};
    return paths.value(query.categoryFilter.toLower());
}

Content::Book bookOf(const QHash<QString, QString>& fields) {
    Content::Book book;
    book.localId = decodeEntities(fields["node_id"]);
    book.title = decodeEntities(fields["eser_basligi"]);
    book.author = decodeEntities(fields["eser_yazari"]);
    book.language = decodeEntities(fields["eser_dili"]);
    book.description = decodeEntities(fields["konusu"]);
    book.setMetaValue("format", fields["eser_formati"]);
    if (const QString narrator = decodeEntities(fields["seslendiren"]); !narrator.isEmpty())
        book.setMetaValue("X-narrator", narrator);
    book.generateId();
    return book;
}

std::optional<qint64> sizeOf(const QString& text) {
    for (const auto& [unit, bytes] : {std::pair{"KB", kilobyte}, {"MB", megabyte}, {"GB", gigabyte}}) {
        if (text.contains(unit))
            return byteCount(text, unit, bytes);
    }
    return std::nullopt;
}

} // namespace

bool Getem::init(ContentProviderPtr provider) {
    loginFailMessage_ = provider->categories.renderInfoValue("loginFailMessage");
    if (loginFailMessage_.isEmpty())
        loginFailMessage_ = defaultLoginFailMessage;
    return BookProvider::init(provider);
}

QNetworkReply* Getem::createLoginRequest() {
    if (serviceRoot().isEmpty())
        return nullptr;
    NetworkManager::clearCookies(loginUrl());
    const QString document = "<login><username>" + userName.toHtmlEscaped() + "</username><password>" +
                             password.toHtmlEscaped() + "</password></login>";
    return carryingCredentials(httpPost(QUrl(loginUrl()), "application/xml", document.toUtf8(), {{"Accept", "*/*"}}));
}

void Getem::onLogin(const HttpResponse& response) {
    if (response.status == httpNotAcceptable && !isOutage(response, signInShape()))
        finishLogin(LoginResult::Failed, loginFailMessage_);
    else
        BookProvider::onLogin(response);
}

bool Getem::parseLoginReply(const QByteArray& body, QString&) {
    QString name;
    QString id;
    forEachElement(
        body,
        [&](const XmlElement& element) {
            if (element.name == "session_name")
                name = element.text();
            else if (element.name == "sessid")
                id = element.text();
        },
        replyContentType());
    session_ = name + '=' + id;
    return !name.isEmpty() && !id.isEmpty();
}

void Getem::forgetCredentials() {
    BookProvider::forgetCredentials();
    session_.clear();
    NetworkManager::clearCookies(loginUrl());
    NetworkManager::clearCookies(url);
}

QNetworkReply* Getem::forward(const QString& servicePath) const {
    if (servicePath.isEmpty() || serviceRoot().isEmpty())
        return nullptr;
    return httpGet(QUrl(url + "uygulamalar/curlwindows.php?qs_session=" + session_ + "&qs_serviceurl=" + serviceRoot() +
                        "?q=eserwebservis/" + servicePath));
}

QNetworkReply* Getem::createCategoriesRequest(const QString& categoryId) {
    const QHash<QString, QString> paths = {{"search", cataloguePath("All", "All", "All", "%26page=0")},
                                           {"most_viewed", mostViewed},
                                           {"recently_added", recentlyAdded}};
    return forward(paths.value(categoryId.toLower()));
}

QNetworkReply* Getem::createSearchRequest(const SearchQuery& query) {
    const QString path = listPath(query);
    return path.isEmpty() ? httpGet(QUrl(url)) : forward(path);
}

bool Getem::parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) {
    QHash<QString, QString> fields;
    forEachElement(
        body,
        [&](const XmlElement& element) {
            if (element.name != "item") {
                fields[element.name] = element.text();
                return;
            }
            Content::Book book = bookOf(std::exchange(fields, {}));
            book.contentProviderId = contentProviderId;
            if (query.categoryFilter == "text_only_books")
                book.setMetaValue("TextOnlyBook", "true");
            result.items.append(book);
        },
        replyContentType());
    return true;
}

Content::BookFuturePtr Getem::getBookInfo(const Content::Book& book) {
    const auto future = pendingBookInfo.begin(book);
    pendingBookInfo.await(logged(forward("node/" + forwardedValue(book.localId) + ".xml")),
                          [this, book](const HttpResponse& response) { onBookInfo(book, response); });
    return future;
}

void Getem::onBookInfo(Content::Book book, const HttpResponse& response) {
    logBody(response);
    if (!response.ok())
        return pendingBookInfo.complete(book);

    QString folder;
    qint64 size = 0;
    forEachElement(response, [&](const XmlElement& element) {
        if (element.name == "safe_value" && element.isInside("field_eser_boyutu"))
            size = sizeOf(element.text()).value_or(size);
        else if (element.name == "safe_value" && element.isInside("field_folder"))
            folder = element.text();
        else if (element.name == "value" && element.isInside("field_ayrimsayisi"))
            book.setMetaValue("X-tocItems", element.text());
    });
    if (folder.isEmpty())
        return pendingBookInfo.complete(book);

    book.setMetaValue("folder_name", folder);
    if (isGetemTextBook(book))
        return addTextLocation(book);
    book.addLocation({"application/mpegurl", "application/mpegurl", Content::cappedSize(size)});
    pendingBookInfo.complete(book);
}

void Getem::addTextLocation(Content::Book book) {
    const GetemFolder folder{url, session_, book.metaValue("folder_name")};
    pendingBookInfo.await(folder.fileListingRequest(), [=, this](const HttpResponse& listing) mutable {
        logBody(listing);
        if (const auto text = chooseGetemTextFile(folder.parseFileListing(listing))) {
            book.addLocation({folder.addressOf(text->name), text->mimeType});
            book.setMetaValue("addTest", "true");
        }
        pendingBookInfo.complete(book);
    });
}

FileDownload* Getem::getFileDownload(const Content::Book& book, const Content::Location&) {
    return new GetemBookDownload({url, session_, book.metaValue("folder_name")}, book, workFolder);
}

} // namespace bs::ContentProvider::Implementations
