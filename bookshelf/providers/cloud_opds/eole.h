/// An OPDS 2 catalogue whose readers sign in through a variant of the OAuth device flow, which the provider runs itself
/// with the reader's password. The token is kept for each user name until they sign out.
#pragma once

#include "providers/cloud_opds/opds_provider.h"

namespace bs::ContentProvider::Implementations {

class Eole : public opdsProvider {
public:
    SignInShape signInShape() const override {
        return {AnswerFormat::JsonObject, {"access", "data", "auth_uri", "token_access", "metadata", "publications"}};
    }
    LoginResultFuturePtr login(const UserCredentials& credentials) override;
    /// The reader's user name and password get the token.
    bool signsInWithToken() const override { return false; }
    LoginStatus logout() override;

private:
    std::optional<Category> parseCategoriesReply(const QByteArray& body, const QString& categoryId) override;

    void requestDeviceCode();
    void verify(const QString& userCode, const QString& deviceCode);
    void authorize(const QString& userCode, const QString& deviceCode);
    void requestToken(const QString& deviceCode);
    /// Goes on with `next` when the step succeeds; its result says whether the answer would do. Fails the login
    /// otherwise, and turns the reader down when the service's access says so, or the status of HTTP authentication.
    void step(QNetworkReply* reply, std::function<bool(const QJsonObject&)> next);
    QUrl deviceUrl(const QString& action, const FormFields& query) const;

    QString clientId() const;
    QString tokenFile() const;
    QString loadToken() const;
    void saveToken() const;
};

} // namespace bs::ContentProvider::Implementations
