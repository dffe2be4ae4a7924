/// The base of the providers that send an OAuth access token with their requests. The host obtains the token and signs
/// in with it as the password.
#pragma once

#include "core/book_provider.h"

namespace bs::ContentProvider::Implementations {

class TokenProvider : public BookProvider {
public:
    /// A user name and a password are no token: the service is asked nothing, and the reader is told what it takes.
    LoginResultFuturePtr login(const UserCredentials& credentials) override;
    bool signsInWithToken() const override { return true; }

protected:
    /// Takes the password as the token when the user name says that it is one. False otherwise.
    bool takeHandedOverToken();
    bool parseLoginReply(const QByteArray&, QString&) override { return !token.isEmpty(); }
    void forgetCredentials() override;

    /// No header while there is no token.
    HttpHeaders authorization() const;
    /// Carries the token, when there is one, to an address that the provider made of its own settings.
    QNetworkReply* authorizedGet(const QString& address) const;
    /// For an address that an answer gave (`linkedAddress`): carries the token only to the service's own origin.
    QNetworkReply* linkedGet(const QUrl& address) const;
    /// The token for a download from `address`, which an answer gave: empty for another origin than the service's.
    QString tokenFor(const QUrl& address) const;

    QString token;
};

/// The status of HTTP authentication turned the token down (401 or 403). Whether the service or something in its place
/// gave that status, the sign-in's shape tells (see outage.h).
bool isRefusedToken(const HttpResponse& response);

/// What a reader who gave a service that takes a token a user name and a password is told.
QString takesTokenMessage();

/// An id as one segment of a path: only what would end the segment is escaped.
QString pathSegment(const QString& id);

/// A category that lists books when it is chosen.
Category bookListCategory(const QString& name, const QString& filter);

} // namespace bs::ContentProvider::Implementations
