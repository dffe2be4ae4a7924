#include "providers/news_catalogues/newspapers/nass.h"

#include "core/formats.h"
#include "core/html_page.h"
#include "core/network_manager.h"
#include "core/outage.h"
#include "providers/news_catalogues/shared/replies.h"

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

constexpr char groupsCategory[] = "Magazines by category";

QNetworkReply* postLoginForm(const QString& authUrl, const UserCredentials& reader) {
    return httpPost(QUrl(authUrl), formContentType,
                    formEncoded({{"UserName", reader.username}, {"Password", reader.password}, {"submit", "Login"}}));
}

bool leadsToMenu(const HttpResponse& response) {
    return response.status == HttpStatus::Found && equalsIgnoringCase(redirectTarget(response), "/menu");
}

/// The service's own form again: one that posts to its sign-in address and asks for the very fields that it was sent.
/// Every network's login page has fields of such names, so the names alone tell nothing; a form without an address of
/// its own cannot be told from one, and keeps the password.
bool isOwnLoginForm(const HttpResponse& response, const QString& authUrl) {
    const QVector<HtmlForm> forms = HtmlPage(response.body, response.url, response.header("Content-Type")).forms();
    return std::ranges::any_of(forms, [&](const HtmlForm& form) {
        return form.namesAction && form.postsTo(QUrl(authUrl)) && form.field("UserName") && form.field("Password");
    });
}

} // namespace

bool NASS::init(ContentProviderPtr provider) {
    api_.baseUrl = provider->url;
    authUrl_ = provider->categories.renderInfoValue("authurl");
    return NewsProvider::init(provider) && !authUrl_.isEmpty();
}

void NASS::requestLogin(const UserCredentials& attempt) {
    pendingLogin.await(carryingCredentials(postLoginForm(authUrl_, attempt)), [=, this](const HttpResponse& response) {
        if (leadsToMenu(response))
            acceptLogin(attempt);
        else if (response.ok() && !isOutage(response, signInShape()) && isOwnLoginForm(response, authUrl_))
            refuseLogin(LoginResult::Failed);
        else
            refuseLogin(LoginResult::ConnectionTimeout);
    });
}

void NASS::forgetSession() {
    NetworkManager::clearCookies(authUrl_);
    NetworkManager::clearCookies(baseUrl);
}

CategoryFuturePtr NASS::getCategories(const QString& categoryId) {
    if (categoryId != groupsCategory)
        return {};
    const auto future = pendingCategories_.begin();
    api_.fetchTitles([=, this] {
        if (!api_.titlesArrived())
            return future->abandon(true);
        Category root;
        root.name = groupsCategory;
        root.setRenderInfo("category_update_login", "1");
        root.setRenderInfo("category_update_id", groupsCategory);
        for (const QString& group : api_.subcategories())
            root.children.append(leafCategory(group, "*|" + group, Opens::List, "M"));
        future->resolve(root);
    });
    return future;
}

MagazineResultFuturePtr NASS::getMagazines(const QString& filter, int) {
    const auto future = pendingMagazines.begin();
    api_.fetchTitles([=, this] {
        if (!api_.titlesArrived())
            return future->abandon(true);
        QList<Content::Magazine> magazines;
        for (const auto& [id, name] : api_.getMagazines(filter))
            magazines.append(magazineOf(id, name));
        future->resolve(magazines);
    });
    return future;
}

IssueListResultFuturePtr NASS::getIssues(const Content::Magazine& magazine) {
    const auto future = pendingIssues.begin();
    const auto onParts = [this, future, id = magazine.id] {
        if (!api_.partsArrived(id))
            return future->abandon(true);
        IssueListResult result;
        result.items = api_.collectIssues(id);
        future->resolve(result);
    };
    api_.fetchTitles([this, future, onParts, id = magazine.id] {
        if (!api_.titlesArrived())
            future->abandon(true);
        else if (future->isPending())
            api_.fetchParts(id, onParts);
    });
    return future;
}

IssueResultFuturePtr NASS::getIssueInfo(const Content::Magazine& magazine, const Content::Issue& issue) {
    const auto future = pendingIssue.begin();
    api_.fetchFormats(issue.edition, [this, future, magazineId = magazine.id, partId = issue.edition] {
        if (!api_.formatsArrived(partId))
            return future->abandon(true);
        const Content::IssueList issues = api_.collectIssues(magazineId);
        const auto found = std::ranges::find(issues, partId, &Content::Issue::edition);
        future->resolve(found != issues.end() ? *found : Content::Issue());
    });
    return future;
}

FileDownload* NASS::getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                    const Content::Location& location) {
    const QString formatId = location.url.mid(NASS_API::locationPrefix.size());
    const auto format = Content::getFormat(location.mimetype);
    auto* download = new NASSDownload(credentials, authUrl_, addressWithId(baseUrl + "Url/", formatId));
    download->reserveOutput(workFolder, magazine.name + " - " + issue.name, format ? format->extension : "", issue.id);
    return download;
}

void NASSDownload::prepare() {
    await(postLoginForm(authUrl_, credentials_), [this](const HttpResponse& response) { onLogin(response); });
}

void NASSDownload::onLogin(const HttpResponse& response) {
    reportProgress(0, 0, 0);
    if (!leadsToMenu(response))
        return fail("Could not verify login credentials");
    await(NASS_API::get(addressRequest_), [this](const HttpResponse& answer) { onUrl(answer); });
}

void NASSDownload::onUrl(const HttpResponse& response) {
    QString address;
    forEachElement(response, [&](const XmlElement& element) {
        if (response.ok() && element.name == "Url")
            address = element.text().trimmed();
    });
    transferFrom(address, "Could not start download.");
}

} // namespace bs::ContentProvider::Implementations
