#include "core/provider_implementation.h"

namespace bs::ContentProvider {

LoginResultFuturePtr ContentProviderImplementation::login(const UserCredentials&) {
    return qts::canceledFuture<LoginResult>();
}

LoginStatus ContentProviderImplementation::logout() {
    return NoLogin;
}

LoginStatus ContentProviderImplementation::getLoginStatus() {
    return NoLogin;
}

bool ContentProviderImplementation::executeCommand(const QString&, const QString&, QString&) {
    return false;
}

CategoryFuturePtr ContentProviderImplementation::getCategories(const QString&) {
    return qts::canceledFuture<Category>();
}

bool ContentProviderImplementation::bookDeleted(const QString&) {
    return true;
}

void ContentProviderImplementation::log(const QString& line) const {
    if (debugOutput)
        debugOutput(line);
}

} // namespace bs::ContentProvider
