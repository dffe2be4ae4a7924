#include "library/oauth_utils.h"

#include <gtest/gtest.h>

namespace {

using namespace lq;
using namespace LQOAuthUtils;

Library libraryWith(NamedValues settings) {
    return {.id = "id", .categories = {.renderInfo = std::move(settings)}};
}

TEST(OAuthSettings, ReadTheLoginFlagAndPreferTheSuffix) {
    for (const auto& [flag, expected] :
         {std::pair{"1", true}, {" +007", true}, {"yes", true}, {"T", true}, {"0", false}, {"no", false}, {"", false}})
        EXPECT_EQ(contentProviderHasOAuthLogin(libraryWith({{"oauth2_login", flag}})), expected) << flag;
    EXPECT_FALSE(contentProviderHasOAuthLogin(libraryWith({{"oauth2_login", "1"}, {"oauth2_login_ios", ""}})));
}

TEST(OAuthSettings, NameTheTokensThatBecomeCredentials) {
    const oauth::Tokens tokens{.accessToken = "access", .refreshToken = "refresh"};
    for (const auto& [user, password, expected] : {
             std::tuple{"", "", "**SET_TOKEN** access"},
             {"idToken", "refreshToken", "**SET_TOKEN** refresh"},
             {"accessToken", "idToken", "access "},
             {"ann", "literal", "ann literal"},
         }) {
        const Credentials made = getTokenResponseValues(
            tokens, libraryWith({{"oauth2_username_token", user}, {"oauth2_password_token", password}}));
        EXPECT_EQ(made.user + ' ' + made.password, expected);
    }
}

TEST(OAuthSettings, ASignInLastsForTheLibrarysTimeOut) {
    const Library patient = libraryWith({{"oauth2_login_timeout", "3600"}});
    EXPECT_TRUE(hasContentProviderTimedOut(patient));
    storeTimeoutForContentProvider(patient);
    EXPECT_FALSE(hasContentProviderTimedOut(patient));
    storeTimeoutForContentProvider(libraryWith({}));
    EXPECT_TRUE(hasContentProviderTimedOut(patient));
}

} // namespace
