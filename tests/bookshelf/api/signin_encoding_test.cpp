#include "bookshelf/api/engine_fixture.h"
#include "support/daisy_online_service.h"
#include "support/reply_forms.h"

namespace test {
namespace {

using SignInEncodings = EngineFixture;

TEST_F(SignInEncodings, AWelcomeInUtf16IsRememberedAndARefusalInUtf16Forgets) {
    DaisyOnlineService service;
    const std::string password = service.password;
    host.addProvider({"library", "external/dodp", service.url()});
    host.start();
    for (const ReplyForm& form : utf16Forms()) {
        service.server.sendEveryReply(form.apply);
        service.password = password;
        ASSERT_TRUE(host.login("library", "ann", password.c_str(), true)) << form.name;
        host.restart();
        EXPECT_EQ(host.provider("library")->loginStatus, LoginStatus::Remembered) << form.name;
        EXPECT_TRUE(host.loginCached("library")) << form.name;

        service.password = "changed";
        EXPECT_FALSE(host.loginCached("library")) << form.name;
        EXPECT_THAT(host.shown().back().paramNames, testing::Not(ElementsAre("2"))) << form.name;
        host.restart();
        EXPECT_EQ(host.provider("library")->loginStatus, LoginStatus::SignedOut) << form.name;
    }
}

} // namespace
} // namespace test
