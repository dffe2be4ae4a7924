#include "daisy_online_fixture.h"
#include "providers/dodp/family.h"
#include "support/reply_forms.h"

namespace {

using namespace bs::ContentProvider;
using namespace test;

using SignInForms = DaisyOnlineTest;

std::vector<QString> daisyOnlineKinds() {
    ImplementationRegistry registry;
    Implementations::addDaisyOnlineProviders(registry);
    std::vector<QString> kinds;
    for (const QString& iid : registry.loaders.keys()) {
        if (iid.startsWith("external/dodp"))
            kinds.push_back(iid);
    }
    return kinds;
}

TEST_F(SignInForms, EveryKindReadsItsWelcomeAndItsRefusalInEveryFormOfTheWire) {
    std::vector<std::pair<QString, Settings>> kinds;
    for (const QString& iid : daisyOnlineKinds())
        kinds.push_back({iid, {}});
    // A service that is read as Latin-1 still says so by a byte-order mark.
    kinds.push_back({"external/dodp", {{"serverEncoding", "latin1"}}});
    ASSERT_EQ(kinds.size(), 20u);
    create();
    logIn();
    // Else the gzip form would send the answers as they are.
    ASSERT_THAT(service.server.requests().back().header("Accept-Encoding"), testing::HasSubstr("gzip"));

    for (const ReplyForm& form : everyReplyForm()) {
        service.server.sendEveryReply(form.apply);
        for (const auto& [iid, settings] : kinds) {
            const std::string row = form.name + ": " + iid.toStdString() + (settings.isEmpty() ? "" : " in Latin-1");
            create(iid, settings);
            EXPECT_EQ(logIn().status, LoginResult::Success) << row;
            EXPECT_EQ(provider->getLoginStatus(), LoggedIn) << row;
            provider->logout();

            create(iid, settings);
            const LoginResult refused =
                resultOf(provider->login({"ann", QString::fromStdString(service.password + "?")}));
            EXPECT_EQ(refused.status, LoginResult::WrongCredentials) << row;
            EXPECT_EQ(provider->getLoginStatus(), LoggedOut) << row;
        }
    }
}

} // namespace
