#include "bookshelf/providers/support/provider_test_base.h"
#include "core/deployment.h"
#include "providers/dodp/agencies/ilab.h"
#include "support/http_server.h"
#include "support/reply_forms.h"

namespace {

using namespace bs::ContentProvider;
using namespace test;
using Implementations::ILAB;

class Ilab : public ProviderTestBase {
protected:
    void SetUp() override {
        bs::Deployment::setValue("ilab_url", QString::fromStdString(agency.url()));
        announce(agency.url("/auth"), agency.url("/books/{BOKID}.zip"));
        agency.on("GET", "/auth", HttpReply::withStatus(204));
        implementation = makeProvider("contentmeta/book/ilab", agency.url("/catalogue/"));
    }

    void announce(const std::string& auth, const std::string& download) {
        agency.on("GET", "/", HttpReply{R"({"auth": ")" + auth + R"(", "download": ")" + download + "\"}"});
    }

    /// The same server under the name of another host.
    std::string elsewhere(const std::string& target) const {
        return QString::fromStdString(agency.url(target)).replace("127.0.0.1", "localhost").toStdString();
    }

    LoginResult signIn() { return resultOf(implementation->login({"ann", "pw"})); }

    std::unique_ptr<bs::FileDownload> downloadOf(const QString& id, const QString& title = "A B") {
        bs::Content::Book book;
        book.localId = id;
        book.title = title;
        book.author = "C";
        return std::unique_ptr<bs::FileDownload>(dynamic_cast<ILAB&>(*implementation).getFileDownload(book, {}));
    }

    const std::string authorization = "Basic YW5uOnB3";
    HttpServer agency;
    std::unique_ptr<ContentProviderImplementation> implementation;
};

TEST_F(Ilab, OnlyNoContentSignsIn) {
    for (const auto& [status, outcome, message] : {std::tuple{401, LoginResult::WrongCredentials, "Said"},
                                                   {200, LoginResult::ConnectionTimeout, ""},
                                                   {204, LoginResult::Success, ""}}) {
        agency.on("GET", "/auth", HttpReply::withStatus(status, status == 204 ? "" : "Said"));
        const LoginResult result = signIn();
        EXPECT_EQ(result.status, outcome) << status;
        EXPECT_EQ(result.message, message);
        EXPECT_EQ(implementation->getLoginStatus(), status == 204 ? LoggedIn : LoggedOut);
    }
    EXPECT_EQ(agency.requests("/auth").back().header("Authorization"), authorization);
    EXPECT_EQ(agency.requests("/auth").back().header("User-Agent"), "Quorvin Bookshelf v 2");
    EXPECT_EQ(implementation->logout(), LoggedOut);

    // A page in place of the discovery document is not the service's answer.
    agency.on("GET", "/", HttpReply{"<html/>"});
    EXPECT_EQ(signIn().status, LoginResult::ConnectionTimeout);
    bs::Deployment::setValue("ilab_url", {});
    EXPECT_EQ(signIn().status, LoginResult::Failed);
    EXPECT_EQ(agency.requests("/").size(), 4u);
}

TEST_F(Ilab, ReadsItsDiscoveryWelcomeAndRefusalInEveryFormOfTheWire) {
    for (const ReplyForm& form : everyReplyForm()) {
        agency.sendEveryReply(form.apply);
        agency.on("GET", "/auth", HttpReply::withStatus(204));
        EXPECT_EQ(signIn().status, LoginResult::Success) << form.name;
        agency.on("GET", "/auth", HttpReply::withStatus(401, "Said"));
        const LoginResult refused = signIn();
        EXPECT_EQ(refused.status, LoginResult::WrongCredentials) << form.name;
        EXPECT_EQ(refused.message, "Said") << form.name;
    }
}

TEST_F(Ilab, DownloadsFromTheTemplateAndFollowsARedirectWithoutCredentials) {
    signIn();
    agency.on("GET", "/books/*", HttpReply::redirect(elsewhere("/mirror")));
    agency.on("GET", "/mirror", HttpReply{"PK"});
    const auto download = downloadOf("../4?2");
    ASSERT_TRUE(completes(*download));
    EXPECT_EQ(readFile(work / "A_B_-_C.zip"), "PK");
    EXPECT_EQ(agency.requests("/books/*").at(0).target, "/books/..%2F4%3F2.zip");
    EXPECT_EQ(agency.requests("/books/*").at(0).header("Authorization"), authorization);
    EXPECT_EQ(agency.requests("/mirror").at(0).header("Authorization"), "");

    agency.on("GET", "/books/*", HttpReply::withStatus(401, "Your card has expired"));
    const auto refused = downloadOf("42", QString(100, 'T'));
    EXPECT_TRUE(refused->file.fileName().endsWith(".zip"));
    EXPECT_FALSE(completes(*refused));
    EXPECT_EQ(refused->errorMessage, "Your card has expired");
}

TEST_F(Ilab, DiscoveryCannotSendThePasswordAway) {
    // The password was never sent, so nothing turned it down.
    announce(elsewhere("/auth"), elsewhere("/books/{bokid}"));
    EXPECT_EQ(signIn().status, LoginResult::ConnectionTimeout);
    completes(*downloadOf("42"));
    for (const HttpRequest& request : agency.requests())
        EXPECT_EQ(request.header("Authorization"), "") << request.target;

    for (const auto& [root, target, allowed] :
         {std::tuple{"http://shelf.example.org/", "http://shelf.example.org:81/a", true},
          {"http://shelf.example.org/", "https://login.example.org/", true},
          {"http://example.org/", "https://login.example.org/", true},
          {"http://shelf.example.org/", "http://login.example.org/", false},
          {"http://shelf.example.org/", "https://badexample.org/", false},
          {"http://example.org/", "https://other.org/", false},
          {"http://example.co.uk/", "https://other.co.uk/", false},
          {"http://10.0.0.1/", "https://11.0.0.1/", false},
          {"https://example.org/", "http://example.org/", false}})
        EXPECT_EQ(ILAB::mayReceiveCredentials(QUrl(root), QUrl(target)), allowed) << root << ' ' << target;
}

} // namespace
