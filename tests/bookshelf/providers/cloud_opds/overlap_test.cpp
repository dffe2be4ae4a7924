#include "bookshelf/providers/support/provider_test_base.h"
#include "core/deployment.h"
#include "core/files.h"
#include "support/http_server.h"

namespace {

using namespace bs;
using namespace bs::ContentProvider;
using test::HttpReply;
using test::HttpRequest;

class CloudRequests : public test::ProviderTestBase {
protected:
    BookProviderImplementation& books(const QString& iid) {
        provider = makeProvider(iid, server.url());
        return dynamic_cast<BookProviderImplementation&>(*provider);
    }

    static Content::Book bookOf(const QString& id, const QString& type = {}) {
        Content::Book book;
        book.localId = id;
        book.title = id;
        book.addLocation({{}, type});
        return book;
    }

    test::HttpServer server;
    std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
    std::unique_ptr<Implementation> provider;
};

TEST_F(CloudRequests, ALateAnswerGivesNoBookAnothersDetails) {
    Deployment::setValue("l2l_site_url", server.url().c_str());
    server.on("POST", "*", [gate = gate](const HttpRequest& request) {
        const std::string id = request.field("caption_usi");
        return HttpReply{.body = R"({"download_details": {"author": ")" + id + R"("}})",
                         .gate = id == "first" ? gate : nullptr};
    });
    BookProviderImplementation& l2l = books("external/dyn_load2learn");
    const auto first = l2l.getBookInfo(bookOf("first"));
    int ends = 0;
    QObject::connect(first.data(), &qts::FutureBase::finished, [&] { ++ends; });
    ASSERT_TRUE(waitUntil([&] { return !server.requests().empty(); }));
    const auto second = l2l.getBookInfo(bookOf("second"));
    resultOf(second);
    gate->open();
    resultOf(l2l.getBookInfo(bookOf("third")));
    EXPECT_TRUE(endsCanceled(first));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(second->result.author, "second");
}

TEST_F(CloudRequests, OverlappingMenusKeepTheirOwnFolder) {
    server.on("GET", "/me/drive/items/A/children", HttpReply{.body = R"({"value": []})", .gate = gate});
    server.on("GET", "/me/drive/items/B/children", HttpReply{R"({"value": []})"});
    books("external/MSOneDrive");
    const auto slow = provider->getCategories("A¤Art");
    EXPECT_EQ(resultOf(provider->getCategories("B¤Biology")).name, "Biology");
    gate->open();
    EXPECT_EQ(resultOf(slow).children.at(0).filter, "cat_filesA¤Art");
}

TEST_F(CloudRequests, OnlyValidUtf8PagesGetAMarkAndAnAbortLeavesNothing) {
    BookProviderImplementation& drive = books("external/googleDrive");
    const auto downloadOf = [&](const Content::Book& book) {
        return std::unique_ptr<FileDownload>(drive.getFileDownload(book, {}));
    };
    server.on("GET", "*", HttpReply::silence());
    const auto aborted = downloadOf(bookOf("page.html", "text/html"));
    aborted->start();
    aborted->abort();
    EXPECT_FALSE(completes(*downloadOf({})));
    EXPECT_TRUE(qts::isEmptyDir(work.path().c_str()));

    for (const auto& [sent, stored] : {std::pair{"é", "\xEF\xBB\xBFé\n"}, {"caf\xE9", "caf\xE9"}}) {
        server.on("GET", "*", HttpReply{sent});
        const auto download = downloadOf(bookOf("page.html", "text/html"));
        ASSERT_TRUE(completes(*download));
        EXPECT_EQ(test::readFile(download->file.fileName().toStdString()), stored);
    }
}

} // namespace
