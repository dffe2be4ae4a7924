#include "providers/news_catalogues/newspapers/uici.h"

#include "core/file_download.h"
#include "core/html_page.h"
#include "core/outage.h"
#include "core/xml_reader.h"
#include "providers/news_catalogues/shared/replies.h"
#include "providers/news_catalogues/shared/requests.h"

#include <optional>

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

/// The lines inside the page's PRE elements, which may be none. No list at all when the page is not the service's
/// answer: an error, a page without a whole PRE element, or one cut off inside it.
std::optional<QStringList> parseNetworkReply(const HttpResponse& response) {
    if (!response.ok())
        return std::nullopt;
    QString content;
    bool inside = false;
    bool closed = false;
    const auto onStart = [&](const QString& name, const QXmlStreamAttributes&) { inside |= name == "PRE"; };
    const auto onEnd = [&](const QString& name) {
        closed |= inside && name == "PRE";
        inside &= name != "PRE";
    };
    const auto onText = [&](const QString& text) {
        if (inside)
            content += text;
    };
    qts::readXmlText(xmlTextOf(response), onStart, onText, onEnd);
    if (!closed || inside)
        return std::nullopt;

    QStringList lines;
    for (const QString& line : content.split('\n'))
        lines.append(line.trimmed());
    lines.removeAll({});
    return lines;
}

struct EditionCheck {
    QString date;
    QStringList editions = {};
};

/// The date that the service lists last comes first.
IssueListResult issuesOf(const Content::Magazine& magazine, const QVector<EditionCheck>& checks) {
    const bool filterByEdition = magazine.metaValue("checkIssues") == "0";
    IssueListResult result;
    for (auto check = checks.rbegin(); check != checks.rend(); ++check) {
        const QDateTime date = QDate::fromString(check->date, "yyyyMMdd").startOfDay();
        for (const QString& edition : check->editions) {
            if (filterByEdition && edition != magazine.metaValue("edition"))
                continue;
            Content::Issue issue;
            issue.id = check->date;
            issue.name = filterByEdition ? check->date : check->date + ' ' + edition;
            issue.edition = edition;
            issue.publicationDate = date.isValid() ? date : QDateTime::currentDateTime().addSecs(-1);
            result.items.append(issue);
        }
    }
    return result;
}

} // namespace

bool UICI::init(ContentProviderPtr provider) {
    magazinesJsonUrl_ = provider->categories.renderInfoValue("magazines.json");
    return NewsProvider::init(provider);
}

QNetworkReply* UICI::ask(const UserCredentials& reader, const FormFields& question) const {
    const FormFields identity{{"password", reader.password}, {"user", reader.username}};
    // An issue's file is named by the 302 that answers for it.
    return httpGetShowingRedirects(QUrl(baseUrl + "evalues2.asp?" + formEncoded(identity + question)));
}

void UICI::requestLogin(const UserCredentials& attempt) {
    pendingLogin.await(carryingCredentials(ask(attempt)), [=, this](const HttpResponse& response) {
        if (isOutage(response, signInShape()))
            return refuseLogin(LoginResult::ConnectionTimeout);
        // The service names a reader it does not know; it welcomes one with its page of lines, read whole.
        if (HtmlPage(response.body, {}, response.header("Content-Type")).text().contains("$$Utente inesistente$$"))
            return refuseLogin();
        if (!parseNetworkReply(response))
            return refuseLogin(LoginResult::ConnectionTimeout);
        if (magazinesJsonUrl_.isEmpty())
            return acceptLogin(attempt);
        pendingLogin.await(httpGet(QUrl(magazinesJsonUrl_)), [=, this](const HttpResponse& names) {
            readMagazineList(names.body);
            acceptLogin(attempt);
        });
    });
}

void UICI::readMagazineList(const QByteArray& json) {
    const QJsonArray entries = jsonArrayOf(json);
    if (!entries.isEmpty())
        magazineList_.clear();
    for (const QJsonValue entry : entries)
        magazineList_[entry["name"].toString()].append(
            {entry["displaystring"].toString(), entry["edition"].toString()});
}

MagazineResultFuturePtr UICI::getMagazines(const QString&, int) {
    const auto future = pendingMagazines.begin();
    pendingMagazines.await(ask(credentials), [this](const HttpResponse& response) {
        const std::optional<QStringList> codes = parseNetworkReply(response);
        if (!codes)
            return pendingMagazines.fail();
        QList<Content::Magazine> magazines;
        for (const QString& code : *codes)
            magazines += magazinesOf(code);
        pendingMagazines.complete(magazines);
    });
    return future;
}

QList<Content::Magazine> UICI::magazinesOf(const QString& code) const {
    QList<Content::Magazine> editions;
    for (const MagazineListEntry& entry : magazineList_.value(code)) {
        editions.append(magazineOf(code, entry.edition.isEmpty() ? code : entry.displayString));
        editions.last().addMetaNvps({{"checkIssues", "0"}, {"name", code}, {"edition", entry.edition}});
    }
    return editions.isEmpty() ? QList{magazineOf(code, code)} : editions;
}

IssueListResultFuturePtr UICI::getIssues(const Content::Magazine& magazine) {
    const auto future = pendingIssues.begin();
    pendingIssues.await(ask(credentials, {{"testata", magazine.id}}), [this, magazine](const HttpResponse& response) {
        const std::optional<QStringList> dates = parseNetworkReply(response);
        if (!dates)
            return pendingIssues.fail();
        checkEditions(magazine, *dates);
    });
    return future;
}

void UICI::checkEditions(const Content::Magazine& magazine, const QStringList& dates) {
    if (dates.isEmpty())
        return pendingIssues.complete({});
    const auto checks = std::make_shared<QVector<EditionCheck>>(dates.size());
    const auto unanswered = std::make_shared<int>(dates.size());
    // A date whose check the service did not answer is listed without an edition. Where only one edition is kept, that
    // date would drop out, so the list fails instead.
    const auto lost = std::make_shared<bool>(false);
    for (int index = dates.size() - 1; index >= 0; --index) {
        const QString& date = dates[index];
        pendingIssues.await(ask(credentials, {{"testata", magazine.id}, {"data", date}}),
                            [=, this](const HttpResponse& response) {
                                const std::optional<QStringList> editions = parseNetworkReply(response);
                                *lost |= !editions;
                                (*checks)[index] = {date, editions.value_or(QStringList{""})};
                                if (--*unanswered > 0)
                                    return;
                                if (*lost && magazine.metaValue("checkIssues") == "0")
                                    return pendingIssues.fail();
                                pendingIssues.complete(issuesOf(magazine, *checks));
                            });
    }
}

IssueResultFuturePtr UICI::getIssueInfo(const Content::Magazine& magazine, const Content::Issue& issue) {
    FormFields question{{"testata", magazine.id}, {"data", issue.id}};
    if (!issue.edition.isEmpty())
        question.append({"edizione", issue.edition});
    const auto future = pendingIssue.begin(issue);
    pendingIssue.await(ask(credentials, question), [this, located = issue](const HttpResponse& response) mutable {
        if (response.status == HttpStatus::Found)
            located.locations.append({redirectTarget(response), "application/uici"});
        pendingIssue.complete(located);
    });
    return future;
}

FileDownload* UICI::getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                    const Content::Location& location) {
    auto* download = new FileDownload(QUrl(baseUrl + location.url), QString());
    download->reserveOutput(workFolder, magazine.name + " - " + issue.name, "uici", issue.id);
    return download;
}

} // namespace bs::ContentProvider::Implementations
