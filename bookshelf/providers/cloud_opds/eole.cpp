#include "providers/cloud_opds/eole.h"

#include "core/deployment.h"
#include "core/file_names.h"
#include "core/files.h"
#include "core/outage.h"
#include "core/setting_cipher.h"
#include "providers/cloud_opds/opds_feed.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace bs::ContentProvider::Implementations {

namespace {

bool isGranted(const QJsonObject& answer) {
    return answer["access"] == "TRUE";
}

} // namespace

LoginResultFuturePtr Eole::login(const UserCredentials& credentials) {
    const auto future = pendingLogin.begin({.contentProviderId = contentProviderId});
    userName = credentials.username;
    password = credentials.password;
    loginStatus = LoggedOut;
    token.clear();

    const QString stored = loadToken();
    if (stored.isEmpty()) {
        requestDeviceCode();
        return future;
    }
    QNetworkReply* check = httpGet(url + "my_list?per_page=10", {{"Authorization", bearerAuthorization(stored)}});
    pendingLogin.await(check, [this, stored](const HttpResponse& response) {
        if (isOutage(response, signInShape()))
            return finishLogin(LoginResult::ConnectionTimeout);
        if (isRefusedToken(response) || !isSuccessStatus(response.status))
            return requestDeviceCode();
        // An answer that carries an error vouches for nothing.
        if (response.json().contains("error"))
            return finishLogin(LoginResult::ConnectionTimeout);
        token = stored;
        finishLogin(LoginResult::Success);
    });
    return future;
}

LoginStatus Eole::logout() {
    QFile::remove(tokenFile());
    return opdsProvider::logout();
}

void Eole::step(QNetworkReply* reply, std::function<bool(const QJsonObject&)> next) {
    pendingLogin.await(reply, [this, next = std::move(next)](const HttpResponse& response) {
        if (isOutage(response, signInShape()))
            return finishLogin(LoginResult::ConnectionTimeout);
        if (isRefusedToken(response))
            return finishLogin(LoginResult::Failed);
        const QJsonObject answer = response.json();
        if (isSuccessStatus(response.status) && next(answer))
            return;
        // The service turns the reader down by its access; an answer without it, or another status, said nothing.
        const bool denied = isSuccessStatus(response.status) && answer.contains("access") && !isGranted(answer);
        finishLogin(denied ? LoginResult::Failed : LoginResult::ConnectionTimeout);
    });
}

void Eole::requestDeviceCode() {
    step(httpGet(deviceUrl("code", {{"client_id", clientId()}})), [this](const QJsonObject& answer) {
        if (!isGranted(answer) || !answer.contains("data"))
            return false;
        verify(answer["data"]["user_code"].toString(), answer["data"]["device_code"].toString());
        return true;
    });
}

void Eole::verify(const QString& userCode, const QString& deviceCode) {
    const FormFields query = {{"client_id", clientId()}, {"user_code", userCode}, {"device_code", deviceCode}};
    step(httpGet(deviceUrl("verify", query)), [=, this](const QJsonObject& answer) {
        if (!answer.contains("auth_uri"))
            return false;
        authorize(userCode, deviceCode);
        return true;
    });
}

void Eole::authorize(const QString& userCode, const QString& deviceCode) {
    const FormFields query = {{"user_code", userCode}, {"device_code", deviceCode}, {"client_id", clientId()}};
    const QByteArray form = formEncoded({{"username", userName}, {"password", password}});
    step(carryingCredentials(httpPost(deviceUrl("oauth", query), formContentType, form)),
         [=, this](const QJsonObject& answer) {
             if (!isGranted(answer))
                 return false;
             // The password is good. The token request that follows asks about the device code alone, which its
             // refusal (RFC 8628's `expired_token`, say) voids, so the next sign-in runs the device flow again.
             pendingLogin.future->credentialsAccepted = true;
             requestToken(deviceCode);
             return true;
         });
}

void Eole::requestToken(const QString& deviceCode) {
    const FormFields query = {{"client_id", clientId()},
                              {"device_code", deviceCode},
                              {"grant_type", "urn:ietf:params:oauth:grant-type:device_code"}};
    step(httpGet(deviceUrl("token", query)), [this](const QJsonObject& answer) {
        token = answer["token_access"].toString();
        if (!isGranted(answer) || token.isEmpty())
            return false;
        saveToken();
        finishLogin(LoginResult::Success);
        return true;
    });
}

QUrl Eole::deviceUrl(const QString& action, const FormFields& query) const {
    return url + "device/" + action + '?' + formEncoded(query);
}

QString Eole::clientId() const {
    return userName.toUtf8().toBase64();
}

QString Eole::tokenFile() const {
    const QString booksFolder = QFileInfo(qts::removeTrailingSlash(bookFolder)).path();
    return booksFolder + "/eoleToken" + clientId().replace('/', '_') + ".txt";
}

QString Eole::loadToken() const {
    const QString stored = QString::fromUtf8(qts::readFile(tokenFile()).value_or(QByteArray()));
    const QString deciphered = qts::SettingCipher(Deployment::cipherKey()).decryptText(stored);
    // Older files hold the token as it is.
    return deciphered.isEmpty() ? stored.trimmed() : deciphered;
}

void Eole::saveToken() const {
    const QString enciphered = qts::SettingCipher(Deployment::cipherKey()).encryptText(token);
    if (!qts::replaceFile(tokenFile(), enciphered.toLatin1(), qts::FileAccess::OwnerOnly))
        log("Could not store the sign-in; the next one starts afresh");
}

std::optional<Category> Eole::parseCategoriesReply(const QByteArray& body, const QString&) {
    const auto feed = QJsonDocument::fromJson(body);
    if (!feed.isObject())
        return std::nullopt;
    Category root;
    for (const QJsonValue link : feed["navigation"].toArray()) {
        const auto filter = navigationFilter(replyAddress(), link["href"].toString());
        if (!filter) {
            log("Left out a link of the catalogue that is not on the web: " + link["href"].toString());
            continue;
        }
        Category entry = bookListCategory(link["title"].toString(), *filter);
        entry.setRenderInfo("type", "search_result");
        root.children.append(entry);
    }
    return root;
}

} // namespace bs::ContentProvider::Implementations
