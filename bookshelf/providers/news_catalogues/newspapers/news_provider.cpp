#include "providers/news_catalogues/newspapers/news_provider.h"

namespace bs::ContentProvider::Implementations {

bool NewsProvider::init(ContentProviderPtr provider) {
    baseUrl = provider->url;
    providerId = provider->contentProviderId;
    return true;
}

LoginResultFuturePtr NewsProvider::login(const UserCredentials& attempt) {
    const auto future = pendingLogin.begin({.contentProviderId = providerId});
    requestLogin(attempt);
    return future;
}

void NewsProvider::acceptLogin(const UserCredentials& attempt) {
    credentials = attempt;
    pendingLogin.complete({.status = LoginResult::Success, .contentProviderId = providerId});
}

void NewsProvider::refuseLogin(int status) {
    credentials = {};
    forgetSession();
    pendingLogin.complete({.status = status, .contentProviderId = providerId});
}

LoginStatus NewsProvider::logout() {
    pendingLogin.cancel();
    credentials = {};
    forgetSession();
    return LoggedOut;
}

Content::Magazine NewsProvider::magazineOf(const QString& id, const QString& name) const {
    Content::Magazine magazine;
    magazine.id = id;
    magazine.name = name;
    magazine.contentProviderId = providerId;
    magazine.user = credentials.username;
    return magazine;
}

} // namespace bs::ContentProvider::Implementations
