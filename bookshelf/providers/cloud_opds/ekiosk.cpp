#include "providers/cloud_opds/ekiosk.h"

#include "core/file_names.h"
#include "core/network_manager.h"
#include "core/outage.h"
#include "providers/cloud_opds/ekiosk_download.h"

#include <QCryptographicHash>

namespace bs::ContentProvider::Implementations {

namespace {

void forEachElementOf(const HttpResponse& response, const std::function<void(QXmlStreamReader&)>& visit) {
    if (response.ok() || response.status == HttpStatus::Created)
        forEachElement(response.body, visit, response.header("Content-Type"));
}

/// The service's answer has a numeric status, 0 for a reader it knows. None when the reply is not that answer.
std::optional<bool> signInStatusOf(const HttpResponse& response) {
    std::optional<bool> signedIn;
    forEachElementOf(response, [&](QXmlStreamReader& element) {
        if (element.name() == u"status") {
            bool isNumber = false;
            const int status = element.readElementText().toInt(&isNumber);
            if (isNumber)
                signedIn = status == 0;
        }
    });
    return signedIn;
}

IssueListResult parseIssues(const HttpResponse& response) {
    IssueListResult result;
    QString code;
    forEachElementOf(response, [&](QXmlStreamReader& element) {
        if (element.name() == u"issues" && element.attributes().hasAttribute("code"))
            code = element.attributes().value("code").toString();
        if (element.name() != u"date")
            return;
        Content::Issue issue;
        issue.id = element.readElementText();
        issue.name = issue.id;
        issue.edition = issue.id;
        issue.publicationDate = QDate::fromString(issue.id, "yyyy-MM-dd").startOfDay();
        const QString query = "?c=gi;pc=" + percentEncoded(code) + ";d=" + percentEncoded(issue.id);
        issue.addMetaNvp("downloadUrl", query);
        issue.locations = {{query, "text/html"}};
        result.items.append(issue);
    });
    result.total = result.items.size();
    return result;
}

} // namespace

bool EKioskSBV::init(ContentProviderPtr provider) {
    contentProviderId_ = provider->contentProviderId;
    url_ = provider->url;
    return true;
}

LoginResultFuturePtr EKioskSBV::login(const UserCredentials& credentials) {
    const auto future = pendingLogin_.begin({.contentProviderId = contentProviderId_});
    const QByteArray digest = QCryptographicHash::hash(credentials.password.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString address = url_ + "?c=au;u=" + percentEncoded(credentials.username) + ";p=" + digest;
    QNetworkReply* reply = carryingCredentials(httpGet(address, {{"Content-Type", formContentType}}));
    pendingLogin_.await(reply, [this, user = credentials.username](const HttpResponse& response) {
        const std::optional<bool> signedIn =
            isOutage(response, signInShape()) ? std::nullopt : signInStatusOf(response);
        userName_ = signedIn.value_or(false) ? user : QString();
        // A refusal makes the engine forget the user, and with that the stored editions; an outage must not.
        const int failure = signedIn ? LoginResult::Failed : LoginResult::ConnectionTimeout;
        pendingLogin_.complete({signedIn.value_or(false) ? LoginResult::Success : failure, {}, {}, contentProviderId_});
    });
    return future;
}

LoginStatus EKioskSBV::logout() {
    pendingLogin_.cancel();
    userName_.clear();
    NetworkManager::clearCookies(url_);
    return LoggedOut;
}

QList<Content::Magazine> EKioskSBV::parseNewspapers(const HttpResponse& response) const {
    QList<Content::Magazine> newspapers;
    forEachElementOf(response, [&](QXmlStreamReader& element) {
        Content::Magazine newspaper;
        newspaper.id = element.attributes().value("code").toString();
        newspaper.name = element.attributes().value("name").toString();
        newspaper.contentProviderId = contentProviderId_;
        newspaper.user = userName_;
        if (element.name() == u"epaper" && !newspaper.id.isEmpty() && !newspaper.name.isEmpty())
            newspapers.append(newspaper);
    });
    return newspapers;
}

CategoryFuturePtr EKioskSBV::getCategories(const QString&) {
    const auto future = pendingCategories_.begin();
    pendingCategories_.await(httpGet(url_ + "?c=lp"), [this](const HttpResponse& response) {
        Category root;
        for (const Content::Magazine& newspaper : parseNewspapers(response))
            root.children.append({newspaper.name,
                                  "cat_" + newspaper.id,
                                  {{"type", "browse_search_result"}, {"search_result_type", "M"}}});
        root.name = root.children.value(0).name;
        pendingCategories_.complete(root);
    });
    return future;
}

MagazineResultFuturePtr EKioskSBV::getMagazines(const QString&, int) {
    const auto future = pendingMagazines_.begin();
    pendingMagazines_.await(httpGet(url_ + "?c=lp"), [this](const HttpResponse& response) {
        pendingMagazines_.complete(parseNewspapers(response));
    });
    return future;
}

IssueListResultFuturePtr EKioskSBV::getIssues(const Content::Magazine& magazine) {
    const auto future = pendingIssues_.begin();
    pendingIssues_.await(httpGet(url_ + "?c=li;pc=" + percentEncoded(magazine.id)),
                         [this](const HttpResponse& response) { pendingIssues_.complete(parseIssues(response)); });
    return future;
}

IssueResultFuturePtr EKioskSBV::getIssueInfo(const Content::Magazine&, const Content::Issue& issue) {
    return qts::resolvedFuture(issue);
}

FileDownload* EKioskSBV::getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                         const Content::Location&) {
    auto* download = new EKioskSBVDownload(url_ + issue.metaValue("downloadUrl"));
    download->reserveOutput(qts::makePath(workFolder, {magazine.name + issue.name}), "issue" + issue.id, "html",
                            magazine.id);
    return download;
}

} // namespace bs::ContentProvider::Implementations
