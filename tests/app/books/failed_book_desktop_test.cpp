#include "app/support/keyboard_reader.h"
#include "support/book_builder.h"

#include <glibmm/base64.h>
#include <picojson.h>

namespace {

using namespace test;

/// A book of the reader's own that cannot be shown: the alert says what is known, the account service hears of it, and
/// the book is not kept in the library.
class FailedBook : public KeyboardReaderTest {
protected:
    FailedBook() {
        signInToAccount("account-token");
        configuration += "url=" + server.url() + '\n';
        server.on("POST", "/contentproviderstats/failedbook", HttpReply{});
    }

    picojson::object report() {
        const auto sent = [&] { return server.requests("/contentproviderstats/failedbook"); };
        if (!eventually([&] { return !sent().empty(); })) {
            ADD_FAILURE() << "No report";
            return {};
        }
        picojson::value report;
        picojson::parse(report, sent().at(0).body);
        return report.is<picojson::object>() ? report.get<picojson::object>() : picojson::object{};
    }
};

TEST_F(FailedBook, AnEpubOfPicturesAloneIsReportedNotCalledMissingAndNotKept) {
    Epub pictures{.title = "Only Pictures", .manifest = "<item id='p1' href='p1.svg' media-type='image/svg+xml'/>"};
    BookFiles files = pictures.files();
    std::string& package = files["OEBPS/content.opf"];
    package.replace(package.find("<spine></spine>"), 15, "<spine><itemref idref='p1'/></spine>");
    files["OEBPS/p1.svg"] = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
    const auto book = folder.write("pictures.epub", files.zipped());
    start();
    handOver(book);

    see("could not be read as its format, or it has no pages that can be shown");
    EXPECT_FALSE(isShowing("missing"));
    picojson::object sent = report();
    EXPECT_EQ(sent["error_code"].to_str(), "1");
    EXPECT_EQ(sent["content_mimetype"].to_str(), "application/epub+zip");
    EXPECT_EQ(Glib::Base64::decode(sent["content_title"].to_str()), "Only Pictures");
    EXPECT_FALSE(sent["content_provider_id"].to_str().empty());
    pressButton("Close");
    see("My Books");
    seeNo("Only Pictures");
    EXPECT_TRUE(exists(book));
}

TEST_F(FailedBook, ACutEpubIsToldWithItsCauseAndHelpAndIsNotKept) {
    const std::string whole = Epub{.title = "Cut Short", .chapters = {"<p>Words of a book.</p>"}}.files().zipped();
    const std::string cut = whole.substr(0, whole.size() / 2);
    const auto book = folder.write("cut.epub", cut);
    start();
    handOver(book);

    see("The book could not be opened");
    see("Error code:");
    EXPECT_FALSE(isShowing("not a kind of book"));
    EXPECT_NE(report()["error_code"].to_str(), "0");
    moveTo("Help", "Tab");
    pressButton("Close");
    see("My Books");
    EXPECT_EQ(readFile(book), cut);
    seeNo("Cut Short");
    seeNo("cut, ");
}

} // namespace
