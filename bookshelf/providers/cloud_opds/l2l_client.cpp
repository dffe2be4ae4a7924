#include "providers/cloud_opds/l2l_client.h"

#include "core/deployment.h"
#include "core/file_names.h"
#include "core/outage.h"
#include "providers/cloud_opds/cloud_provider.h"

#include <QJsonDocument>

namespace bs::ContentProvider::Implementations::l2l {

namespace {

QNetworkReply* post(const l2l_client& client, const FormFields& fields) {
    if (client.siteRoot.isEmpty())
        return nullptr;
    const QByteArray form = formEncoded(FormFields{{"api_key", client.apiKey}} + fields);
    return httpPost(client.siteRoot + "/api/api_actions.php", formContentType, form);
}

QNetworkReply* postAction(const l2l_client& client, const QString& action, const FormFields& parameters) {
    return post(client, FormFields{{"PHPSESSID", client.sessionId}, {"action", action}} + parameters);
}

} // namespace

l2l_client makeClient() {
    return {qts::removeTrailingSlash(Deployment::value("l2l_site_url")),
            Deployment::value("l2l_api_key", "K7M_83b4c1e9a2d07")};
}

QNetworkReply* l2l_client::Login(const QString& userName, const QString& password) const {
    return post(*this, {{"action", "do_login"}, {"username", userName}, {"password", password}});
}

QNetworkReply* l2l_client::SimpleSearch(const QString& term, int page, int recordsPerPage) const {
    return postAction(*this, "do_simple_search",
                      {{"search_term", term},
                       {"page", QString::number(page)},
                       {"recs_per_page", QString::number(recordsPerPage)},
                       {"sort_by", "title"}});
}

QNetworkReply* l2l_client::BrowseCategories(int level, int parentId) const {
    return postAction(*this, "get_browse_categories",
                      {{"level", QString::number(level)}, {"parent_id", QString::number(parentId)}, {"initial", ""}});
}

QNetworkReply* l2l_client::DownloadDetails(const QString& captionUsi) const {
    return postAction(*this, "get_download_details", {{"caption_usi", captionUsi}});
}

QNetworkReply* l2l_client::Purchase(const QString& captionUsi, const QString& groupId) const {
    return postAction(*this, "do_purchase", {{"caption_usi", captionUsi}, {"group_id", groupId}});
}

QNetworkReply* l2l_client::Download(const QString& captionUsi) const {
    return postAction(*this, "do_download", {{"caption_usi", captionUsi}});
}

l2l_reply parseReply(const HttpResponse& response) {
    const QJsonObject answer = QJsonDocument::fromJson(response.body).object();
    const QString error = answer["error"].toString();
    return {error.isEmpty() ? answer : QJsonObject(), sentenceOf(error.toUtf8())};
}

QString formatMimeType(const QString& label) {
    constexpr std::pair<const char*, const char*> formats[] = {
        {"Book (Word 2003/ DOC)", "application/msword"},
        {"Book (Word 2003/ DOC - reduced size)", "application/msword"},
        {"Word 2003/ DOC", "application/msword"},
        {"Book (Word 2007/ DOCX)", docxType},
        {"Book (Word 2007/ DOCX - reduced size)", docxType},
        {"Word 2007/ DOCX", docxType},
        {"Book (Epub)", "application/epub+zip"},
        {"Epub", "application/epub+zip"},
        {"Book (PDF)", "application/pdf"},
        {"PDF", "application/pdf"},
        {"Book (Kindle)", "application/x-mobipocket-ebook"},
        {"Kindle", "application/x-mobipocket-ebook"},
        {"Book (BRF)", "application/x-brf"},
        {"BRF", "application/x-brf"},
        {"MP3", "audio/mpeg"},
        {"Book (DAISY)", "application/x-daisy202+zip"},
    };
    for (const auto& [known, type] : formats) {
        if (label.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return type;
    }
    return unknownFormat;
}

} // namespace bs::ContentProvider::Implementations::l2l
