#include "providers/news_catalogues/catalogues/quorvin_id.h"

#include "providers/news_catalogues/shared/replies.h"
#include "providers/news_catalogues/shared/requests.h"

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

struct Claims {
    QString userId;
    /// 0 for a token that gives no access, or cannot be read.
    int serviceRole;
};

Claims claimsOf(const QString& token) {
    constexpr int roleBits = 0xF;
    const QByteArray payload = token.section('.', 1, 1).toLatin1().replace('-', '+').replace('_', '/');
    const QJsonObject claims = jsonObjectOf(QByteArray::fromBase64(payload));
    return {claims["userId"].toString(), claims["serviceRole"].toString().toInt() & roleBits};
}

} // namespace

bool ContentMeta2_QuorvinId::init(ContentProviderPtr provider) {
    if (!ContentMeta2::init(provider))
        return false;
    const Category& settings = provider->categories;
    loginUrl_ = settings.renderInfoValue("loginUrl");
    serviceId_ = settings.renderInfoValue("serviceId");
    tokenValidationUrl_ = settings.renderInfoValue("tokenValidationUrl");
    signedOutIdentifier_ = providerIdentifier;
    environments_ = {{url, tokenValidationUrl_}};
    for (const QString& name : QStringList{"stage", "beta", "alpha", "dev"}) {
        environments_.append(
            {settings.renderInfoValue(name + "_url"), settings.renderInfoValue(name + "_tokenValidationUrl")});
    }
    return true;
}

QNetworkReply* ContentMeta2_QuorvinId::createLoginRequest() {
    if (userName == tokenUserName) {
        const QUrl validation(environmentOf(claimsOf(password).serviceRole).tokenValidationUrl);
        return carryingCredentials(httpPost(validation, formContentType, {}, {{"x-access-token", password.toUtf8()}}));
    }
    const QByteArray form = formEncoded({{"email", userName}, {"password", password}});
    return carryingCredentials(httpPost(QUrl(loginUrl_), formContentType, form + "&services=" + serviceId_.toUtf8()));
}

SignInShape ContentMeta2_QuorvinId::signInShape() const {
    // The token check vouches for a handed-over token by its status, but only when the identity service itself answers,
    // which speaks of nothing but the token's claims; a network's page answers 200 as well. The e-mail sign-in answers
    // with the reader's tokens.
    if (userName == tokenUserName)
        return {AnswerFormat::JsonObject, {"userId", "serviceRole"}};
    return {AnswerFormat::JsonArray, {"serviceId"}};
}

bool ContentMeta2_QuorvinId::parseLoginReply(const QByteArray& body, QString&) {
    if (userName == tokenUserName)
        return applyClaims(password);
    for (const QJsonValue entry : jsonArrayOf(body)) {
        if (entry["serviceId"].toString() == serviceId_)
            return applyClaims(entry["token"].toString());
    }
    return false;
}

void ContentMeta2_QuorvinId::forgetCredentials() {
    ContentMeta2::forgetCredentials();
    use(environments_.first(), signedOutIdentifier_);
}

ContentMeta2_QuorvinId::Environment ContentMeta2_QuorvinId::environmentOf(int serviceRole) const {
    return environments_.value(serviceRole - 1, {url, tokenValidationUrl_});
}

bool ContentMeta2_QuorvinId::applyClaims(const QString& token) {
    const Claims claims = claimsOf(token);
    if (claims.serviceRole == 0)
        return false;
    use(environmentOf(claims.serviceRole), claims.userId);
    return true;
}

void ContentMeta2_QuorvinId::use(const Environment& environment, const QString& identifier) {
    url = environment.baseUrl;
    tokenValidationUrl_ = environment.tokenValidationUrl;
    providerIdentifier = identifier;
}

} // namespace bs::ContentProvider::Implementations
