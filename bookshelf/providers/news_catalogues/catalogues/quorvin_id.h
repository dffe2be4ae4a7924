/// The second content-meta catalogue for readers of the identity service. Their access token names the catalogue that
/// is theirs, and the server environment that holds it.
#pragma once

#include "providers/news_catalogues/catalogues/content_meta2.h"

namespace bs::ContentProvider::Implementations {

class ContentMeta2_QuorvinId : public ContentMeta2 {
public:
    SignInShape signInShape() const override;
    ContentMeta2_QuorvinId() { requiresLogin = true; }

    bool init(ContentProviderPtr provider) override;

private:
    struct Environment {
        QString baseUrl;
        QString tokenValidationUrl;
    };

    QNetworkReply* createLoginRequest() override;
    bool parseLoginReply(const QByteArray& body, QString& message) override;
    /// The service's list of the reader's tokens without one for this catalogue, or a checked token whose claims name
    /// none of its environments (the shape lets no other answer through).
    bool isLoginRefusal(const HttpResponse& response) const override { return isSuccessStatus(response.status); }
    void forgetCredentials() override;

    /// The current one for a role that names none.
    Environment environmentOf(int serviceRole) const;
    bool applyClaims(const QString& token);
    void use(const Environment& environment, const QString& identifier);

    QString loginUrl_;
    QString serviceId_;
    QString tokenValidationUrl_;
    QString signedOutIdentifier_;
    /// For the roles 1 to 5; production comes first.
    QVector<Environment> environments_;
};

} // namespace bs::ContentProvider::Implementations
