#include "providers/news_catalogues/catalogues/avh.h"

#include "core/html_page.h"
#include "core/network_manager.h"
#include "providers/news_catalogues/shared/replies.h"

#include <QRegularExpression>

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

constexpr char downloadLinkPattern[] = R"re(<a href="(?<url>[^"]*)" class="dl-link")re";
constexpr char loginFormPattern[] = R"re(<form action="(?<url>[^"]*)" method="post")re";

QNetworkReply* postLoginForm(const QUrl& target, const UserCredentials& credentials) {
    const QByteArray form = formEncoded({{"name", credentials.username}, {"pass", credentials.password}});
    return httpPost(target, formContentType, form + "&op=Se+connecter&form_id=user_login");
}

} // namespace

bool AVH::init(ContentProviderPtr provider) {
    baseUrl_ = provider->categories.renderInfoValue("baseUrl");
    loginUrl_ = provider->categories.renderInfoValue("loginUrl");
    return ContentMeta2::init(provider);
}

QNetworkReply* AVH::createLoginRequest() {
    return carryingCredentials(postLoginForm(QUrl(loginUrl_), {userName, password}));
}

bool AVH::isLoginRefusal(const HttpResponse& response) const {
    if (response.status != HttpStatus::Ok)
        return false;
    const QVector<HtmlForm> forms = HtmlPage(response.body, response.url, response.header("Content-Type")).forms();
    return std::ranges::any_of(forms, [this](const HtmlForm& form) {
        const HtmlElement* id = form.field("form_id");
        return form.postsTo(QUrl(loginUrl_)) && id && id->attribute("value") == "user_login";
    });
}

void AVH::forgetCredentials() {
    ContentMeta2::forgetCredentials();
    NetworkManager::clearCookies(loginUrl_);
    NetworkManager::clearCookies(baseUrl_ + '/');
}

FileDownload* AVH::getFileDownload(const Content::Book& book, const Content::Location& location) {
    auto* download = new AVHDownload({userName, password}, baseUrl_, location.url);
    download->reserveOutput(workFolder, book.id, "zip", book.id);
    return download;
}

void AVHDownload::prepare() {
    findOnPage(bookPageUrl_, downloadLinkPattern, &AVHDownload::onBookInfoPage);
}

void AVHDownload::findOnPage(const QString& address, const char* pattern, Step next) {
    await(getFromWeb(QUrl(address)), [=, this](const HttpResponse& response) {
        const QString page = pageTextOf(response);
        if (debugOutput)
            debugOutput(page);
        if (const auto match = QRegularExpression(pattern).match(page); match.hasMatch())
            (this->*next)(match.captured("url"));
        else
            fail();
    });
}

void AVHDownload::onBookInfoPage(const QString& link) {
    if (link.startsWith("/download/"))
        onDownloadPage(link);
    else
        findOnPage(baseUrl_ + link, loginFormPattern, &AVHDownload::onLoginPage);
}

void AVHDownload::onLoginPage(const QString& formAction) {
    const QUrl target(baseUrl_ + formAction);
    if (!isOnSite(QUrl(baseUrl_), target))
        return fail();
    await(postLoginForm(target, credentials_), [this](const HttpResponse& response) { onLoginRedirect(response); });
}

void AVHDownload::onLoginRedirect(const HttpResponse& response) {
    if (response.status != HttpStatus::Found)
        return fail();
    const QString target = redirectTarget(response);
    findOnPage(target.startsWith("http", Qt::CaseInsensitive) ? target : baseUrl_ + target, downloadLinkPattern,
               &AVHDownload::onDownloadPage);
}

} // namespace bs::ContentProvider::Implementations
