#include "bookshelf/providers/support/provider_test_base.h"
#include "core/network_manager.h"
#include "scripted_service.h"
#include "support/reply_forms.h"

namespace {

using namespace bs::ContentProvider;
using namespace test;

/// Which step of a kind's sign-in turns the reader down, and in which words.
struct Refusal {
    std::size_t exchange;
    HttpReply reply;
};

const std::map<std::string, Refusal> refusals = {
    {"contentmeta/book/tpb", {1, {R"(<html><form action="/in"><span id="loginfailed"/></form></html>)"}}},
    {"internal/quorvintest", {0, HttpReply::withStatus(401)}},
    {"contentmeta2/quorvinid", {0, {"[]"}}},
    {"contentmeta2/lpo", {0, {"Utente sconosciuto."}}},
    {"contentmeta2/avh", {0, {R"(<form><input name="form_id" value="user_login"/></form>)"}}},
    {"contentmeta2/kdd", {1, {R"(<form><input name="login[password]"/></form>)"}}},
    {"contentmeta2/calibre", {0, HttpReply::withStatus(403)}},
    {"external/getem2", {0, HttpReply::withStatus(406)}},
    {"external/nalp2", {0, HttpReply::withStatus(401)}},
    {"external/abc", {0, HttpReply::withStatus(401)}},
    {"external/cami", {0, {"<r><error_code>1</error_code><error_message>Unknown reader.</error_message></r>"}}},
    {"external/nnels", {0, HttpReply::withStatus(401)}},
    {"external/qvnhttp3", {0, HttpReply::withStatus(403, "The token has expired.")}},
    {"external/nass",
     {0, {R"(<form method="post" action="/login"><input name="UserName"/><input name="Password"/></form>)"}}},
    {"external/nfb", {0, {"<r>Failure</r>"}}},
    {"external/uici", {0, {"<PRE>$$Utente inesistente$$</PRE>"}}},
};

/// Google's words for a 403 that counts requests rather than refusing who asks.
const HttpReply rateLimitExceeded =
    HttpReply::withStatus(403, R"({"error": {"code": 403, "message": "User Rate Limit Exceeded", "errors": [)"
                               R"({"domain": "usageLimits", "reason": "userRateLimitExceeded"}]}})");

class SignInForms : public ProviderTestBase, public testing::WithParamInterface<ServiceRow> {
protected:
    LoginResult signInThrough(const ReplyForm& form, const std::optional<Refusal>& refusal = {}) {
        provider.reset();
        bs::NetworkManager::shutdown();
        service = std::make_unique<ScriptedService>(GetParam());
        service->server.sendEveryReply(form.apply);
        if (refusal)
            service->replace(refusal->exchange, refusal->reply);
        Settings settings;
        for (const auto& [name, value] : service->script.settings)
            settings.append({QString::fromStdString(name), QString::fromStdString(value)});
        provider = makeProvider(GetParam().iid, service->server.url(), settings);
        const Script& script = service->script;
        return resultOf(provider->login({script.user.c_str(), script.password.c_str()}));
    }

    std::unique_ptr<ScriptedService> service;
    std::unique_ptr<Implementation> provider;
};

TEST_P(SignInForms, TheWelcomeAndTheRefusalReadAlikeInEveryFormOfTheWire) {
    if (GetParam().script(".").exchanges.front().phase != Phase::SignIn)
        GTEST_SKIP() << "Nobody signs in";
    ASSERT_TRUE(refusals.contains(GetParam().iid));
    for (const ReplyForm& form : everyReplyForm()) {
        EXPECT_EQ(signInThrough(form).status, LoginResult::Success) << form.name;
        EXPECT_EQ(provider->getLoginStatus(), LoggedIn) << form.name;
        EXPECT_THAT(service->deviations(), testing::Not(testing::Contains(testing::StartsWith("unexpected"))))
            << form.name;

        const LoginResult refused = signInThrough(form, refusals.at(GetParam().iid));
        EXPECT_TRUE(LoginResult::isRefusal(refused.status)) << form.name << ": " << refused.status;
        EXPECT_EQ(provider->getLoginStatus(), LoggedOut) << form.name;

        // The same request turned down for asking too often turns down no one.
        const Refusal throttled = {refusals.at(GetParam().iid).exchange, rateLimitExceeded};
        EXPECT_EQ(signInThrough(form, throttled).status, LoginResult::ConnectionTimeout) << form.name;
    }
}

/// The page that a kind's site sends the reader on to once its form has taken the password.
const std::map<std::string, std::size_t> pagesAfterThePassword = {
    {"contentmeta/book/tpb", 2},
    {"contentmeta2/kdd", 2},
};

TEST_P(SignInForms, APageThatTheSiteSendsOnToAfterTakingThePasswordTurnsNobodyDown) {
    const auto page = pagesAfterThePassword.find(GetParam().iid);
    if (page == pagesAfterThePassword.end())
        GTEST_SKIP() << "Its sign-in ends with the answer to the password";
    for (const ReplyForm& form : everyReplyForm()) {
        for (const int status : {401, 403}) {
            const LoginResult result = signInThrough(form, Refusal{page->second, HttpReply::withStatus(status)});
            EXPECT_EQ(result.status, LoginResult::ConnectionTimeout) << form.name << ": " << status;
            EXPECT_EQ(provider->getLoginStatus(), LoggedOut) << form.name << ": " << status;
        }
    }
}

/// The words of a kind's refusal that stand on its page.
const std::map<std::string, std::string> pageMarks = {
    {"contentmeta2/avh", R"(<form><input name="form_id" value="user_login"/></form>)"},
    {"contentmeta2/kdd", R"(<form><input name="login[password]"/></form>)"},
    {"external/nass", R"(<form method="post" action="/login"><input name="UserName"/><input name="Password"/></form>)"},
    {"external/uici", "$$Utente inesistente$$"},
};

TEST_P(SignInForms, TheRefusalsWordsWhereTheReaderNeverSeesThemRefuseNothing) {
    const auto marks = pageMarks.find(GetParam().iid);
    if (marks == pageMarks.end())
        GTEST_SKIP() << "Its refusal is no page, or is read wherever it stands";
    const std::size_t exchange = refusals.at(GetParam().iid).exchange;
    const std::string pages[] = {
        "<html><body><!-- " + marks->second + " --><p>Try later.</p></body></html>",
        "<html><head><script>var page = '" + marks->second + "';</script></head><body><p>Try later.</p></body></html>",
    };
    for (const std::string& page : pages) {
        for (const ReplyForm& form : everyReplyForm())
            EXPECT_FALSE(LoginResult::isRefusal(signInThrough(form, Refusal{exchange, {page}}).status))
                << form.name << ": " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Every, SignInForms, testing::ValuesIn(serviceRows),
                         [](auto& row) { return row.param.className; });

} // namespace
