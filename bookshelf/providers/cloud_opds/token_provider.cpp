#include "providers/cloud_opds/token_provider.h"

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char tokenUserName[] = "**SET_TOKEN**";
constexpr char takesToken[] = "This library signs in with a token, not with a user name and a password.";

} // namespace

LoginResultFuturePtr TokenProvider::login(const UserCredentials& credentials) {
    // Told as an outage, it would send the reader to look at a network that was never asked; nothing was turned down
    // either, so what is remembered for the library stays.
    if (credentials.username != tokenUserName) {
        return qts::resolvedFuture(LoginResult{
            .status = LoginResult::Unsupported, .message = takesToken, .contentProviderId = contentProviderId});
    }
    return BookProvider::login(credentials);
}

QString takesTokenMessage() {
    return takesToken;
}

bool TokenProvider::takeHandedOverToken() {
    token = userName == tokenUserName ? password : QString();
    return !token.isEmpty();
}

void TokenProvider::forgetCredentials() {
    BookProvider::forgetCredentials();
    token.clear();
}

HttpHeaders TokenProvider::authorization() const {
    if (token.isEmpty())
        return {};
    return {{"Authorization", bearerAuthorization(token)}};
}

QNetworkReply* TokenProvider::authorizedGet(const QString& address) const {
    QNetworkReply* reply = httpGet(QUrl(address), authorization());
    return token.isEmpty() ? reply : carryingCredentials(reply);
}

QNetworkReply* TokenProvider::linkedGet(const QUrl& address) const {
    if (!isServiceOrigin(address))
        return httpGet(address);
    return authorizedGet(address.toString(QUrl::FullyEncoded));
}

QString TokenProvider::tokenFor(const QUrl& address) const {
    return isServiceOrigin(address) ? token : QString();
}

bool isRefusedToken(const HttpResponse& response) {
    return response.status == HttpStatus::Unauthorized || response.status == HttpStatus::Forbidden;
}

QString pathSegment(const QString& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id, "!$*,:=@"));
}

Category bookListCategory(const QString& name, const QString& filter) {
    return {name, filter, {{"type", "browse_search_result"}, {"search_result_type", "B"}}};
}

} // namespace bs::ContentProvider::Implementations
