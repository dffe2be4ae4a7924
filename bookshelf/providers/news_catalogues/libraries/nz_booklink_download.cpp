#include "providers/news_catalogues/libraries/nz_booklink_download.h"

#include "providers/news_catalogues/shared/replies.h"

#include <QJsonDocument>

namespace bs::ContentProvider::Implementations {

using namespace news;
using booklink::ItemKind;

namespace {

QString escapeArticleText(QString text) {
    return text.replace(u'—', '-').replace(u'”', '"').replace(u'‘', '\'').toHtmlEscaped().replace('\'', "&apos;");
}

/// One section for each tag, in the order of the tags.
QString newspaperPage(const QString& title, const QJsonArray& articles) {
    std::map<QString, QString> sections;
    for (const QJsonValue article : articles) {
        sections[escapeArticleText(article["Tag"].toString())] +=
            "<h2>" + escapeArticleText(article["Title"].toString()) + "</h2>\n<p>" +
            escapeArticleText(article["Contents"][0].toString()) + "</p>\n";
    }
    QString page = R"(<!DOCTYPE html><html><head><meta charset="UTF-8"/><title>)" + escapeArticleText(title) +
                   "</title></head><body>";
    for (const auto& [tag, section] : sections)
        page += "<h1>" + tag + "</h1>\n" + section;
    return page + "</body></html>\n";
}

/// The provider writes "true", but anything but "false", in any letter case, marks a periodical; missing is "false".
bool isMarked(const Content::Book& book, const QString& name) {
    return !equalsIgnoringCase(book.metaValue(name, "false"), "false");
}

} // namespace

ItemKind booklink::kindOf(const Content::Book& book) {
    if (isMarked(book, "newspaper"))
        return ItemKind::Newspaper;
    if (isMarked(book, "magazine"))
        return ItemKind::Magazine;
    return equalsIgnoringCase(book.locations.value(0).mimetype, epubMarker) ? ItemKind::Epub : ItemKind::Daisy;
}

void NZBooklinkFileDownload::prepare() {
    progressByCount = true;
    switch (booklink::kindOf(book)) {
    case ItemKind::Daisy:
        return requestAssets("get_assets");
    case ItemKind::Epub:
        return requestAssets("epub/get_assets");
    case ItemKind::Magazine:
        return requestAssets("magazine/get_assets");
    case ItemKind::Newspaper:
        return requestArticles();
    }
}

void NZBooklinkFileDownload::requestAssets(const QString& path) {
    await(httpGet(QUrl(baseUrl_ + path + "?id=" + percentEncoded(book.localId)),
                  authorization_ + HttpHeaders{{"Content-Type", bareFormContentType}}),
          [this](const HttpResponse& response) { onAssets(response); });
}

void NZBooklinkFileDownload::onAssets(const HttpResponse& response) {
    if (!response.ok())
        return fail();
    QStringList names;
    for (const QJsonValue asset : jsonArrayOf(response.body)) {
        const QString address = asset.toString();
        names.append(address.section('?', 0, 0).section('/', -1));
        if (!addMember(address, names.last()))
            return;
    }
    setMainFile(booklink::kindOf(book) == ItemKind::Epub ? names.value(0) : "ncc.html");
    finishPrefetch();
}

void NZBooklinkFileDownload::requestArticles() {
    const QString newspaperId = book.metaValue("newspaper_id");
    const QString date = book.metaValue("newspaper_date");
    const bool isNamed = !newspaperId.isEmpty() && !date.isEmpty();
    const QByteArray body = isNamed ? QJsonDocument(QJsonObject{{"id", newspaperId}, {"date", date}}).toJson() : "";
    await(httpPost(QUrl(baseUrl_ + "newspaper/article"), bareFormContentType, body, authorization_),
          [this, title = newspaperId + ' ' + date](const HttpResponse& response) {
              writeNewspaperPage(title, response);
          });
}

void NZBooklinkFileDownload::writeNewspaperPage(const QString& title, const HttpResponse& response) {
    const auto articles = QJsonDocument::fromJson(response.body);
    if (!response.ok() || articles.isNull())
        return fail();
    const QString pageName = QString(title).replace(' ', '_').replace(':', '-') + ".html";
    if (!writeMember(pageName, newspaperPage(title, articles.array()).toUtf8()))
        return;
    setMainFile(pageName);
    succeed();
}

} // namespace bs::ContentProvider::Implementations
