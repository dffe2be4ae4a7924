#include "bookshelf/providers/support/sample_providers.h"
#include "support/book_builder.h"
#include "support/pdf_builder.h"

#include <sstream>

namespace {

using namespace bs::dll;
using test::HttpReply;
using testing::HasSubstr;
namespace fs = std::filesystem;

/// A catalogue that gives the size of its one book, "Emma", whose file it serves as a test says.
class CatalogueDownloads : public test::SampleProviders {
protected:
    CatalogueDownloads() {
        serveCatalogueSignIn();
        start("cloud_opds");
        if (!host.login("opds2", "**SET_TOKEN**", "token"))
            throw std::runtime_error("no sign-in");
    }

    /// Lists the book as a file of this type and size, and finds it.
    const Book& offer(const std::string& mimeType, std::size_t size) {
        serve("GET", "/find",
              R"({"publications": [{"metadata": {"title": "Emma", "identifier": "emma"},
            "links": [{"rel": "http://opds-spec.org/acquisition", "href": "emma-file", "type": ")" +
                  mimeType + R"(", "x-download-size-in-bytes": )" + std::to_string(size) + "}]}]}");
        return *host.search("opds2", "", "Sfind")->books;
    }

    /// The files and folders of the engine's folders that are named after the book.
    std::vector<fs::path> filesOfTheBook() const {
        std::vector<fs::path> found;
        for (const char* folder : {"books", "Downloads", "tmp"}) {
            for (const auto& entry : fs::recursive_directory_iterator(host.folder(folder))) {
                if (entry.path().filename().string().find("Emma") != std::string::npos)
                    found.push_back(entry.path());
            }
        }
        return found;
    }

    /// What the engine's temporary folder holds.
    std::vector<fs::path> temporaryEntries() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(host.folder("tmp")))
            found.push_back(entry.path());
        return found;
    }
};

/// Chunks, each with its size, without the last chunk of size 0 that ends the body.
std::string chunksOf(const std::string& body, std::size_t end) {
    std::string chunks;
    for (std::size_t start = 0; start < end; start += 1000) {
        const std::string piece = body.substr(start, std::min<std::size_t>(1000, end - start));
        std::ostringstream size;
        size << std::hex << piece.size();
        chunks += size.str() + "\r\n" + piece + "\r\n";
    }
    return chunks;
}

/// The same length, with the zip's directory overwritten.
std::string damaged(std::string zip) {
    zip.replace(zip.size() - 40, 40, 40, '\0');
    return zip;
}

/// The same length and directory, with 64 bytes inside the data of the entry flipped.
std::string withDamagedEntry(std::string zip, const std::string& entry) {
    for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4)) {
        const auto field = [&](std::size_t offset) {
            return static_cast<unsigned char>(zip[at + offset]) | static_cast<unsigned char>(zip[at + offset + 1]) << 8;
        };
        if (zip.compare(at + 30, field(26), entry) != 0)
            continue;
        const std::size_t data = at + 30 + field(26) + field(28);
        const std::size_t packed = field(18) | std::size_t(field(20)) << 16;
        if (packed < 128)
            throw std::runtime_error("the entry is too small to damage");
        for (std::size_t i = data + packed / 2 - 32; i < data + packed / 2 + 32; ++i)
            zip[i] = static_cast<char>(~zip[i]);
        return zip;
    }
    throw std::runtime_error("no such entry");
}

/// A chapter's text that packs little, so that its data is long enough to damage in its middle.
std::string longChapter() {
    std::string text;
    for (unsigned value = 1; text.size() < 8000; value = value * 1103515245 + 12345)
        text += ' ' + std::to_string(value >> 8);
    return "<p>" + text + "</p>";
}

TEST_F(CatalogueDownloads, AFileThatIsCutDamagedOrNotItsFormatFailsAndADownloadAgainGivesOneBookThatOpens) {
    constexpr char epub[] = "application/epub+zip";
    const std::string book = smallEpub();
    const std::size_t half = book.size() / 2;
    test::BookFiles withoutItsType = test::Epub{.chapters = {"<p>Hello.</p>"}}.files();
    withoutItsType.remove("mimetype");
    const std::string noNavigation = test::BookFiles{{"text.html", test::xhtmlOf("<p>Hello.</p>")}}.zipped();
    const std::string chapters =
        test::Epub{.chapters = {"<p>Hello.</p>", longChapter(), "<p>End.</p>"}}.files().zipped();

    const struct {
        const char* what;
        std::string mimeType;
        /// The file as the catalogue describes it.
        std::string file;
        HttpReply reply;
        /// What the reader is told, where the host's own word for a failed download would say less.
        const char* message;
        /// What arrived, as the record tells it.
        double leastProgress;
        double mostProgress;
    } cases[] = {
        {"a reset", epub, book, {.body = book, .cutAfter = half, .reset = true}, "broke off after", 0, 0.6},
        {"a 503", epub, book, HttpReply::withStatus(503, "Come back later"), "(error 503)", 0, 0},
        {"fewer bytes than Content-Length", epub, book, {.body = book, .cutAfter = half}, "broke off after", 0, 0.6},
        {"chunks without the last",
         epub,
         book,
         {.body = chunksOf(book, half), .headers = {{"Transfer-Encoding", "chunked"}}, .withoutLength = true},
         "broke off after",
         0,
         0.6},
        {"fewer bytes without Content-Length",
         epub,
         book,
         {.body = book.substr(0, half), .withoutLength = true},
         "broke off after",
         0.4,
         0.6},
        {"more bytes than the catalogue gave, where the server gives no length",
         epub,
         book,
         {.body = book + "trailing", .withoutLength = true},
         "where",
         1,
         1},
        {"a body that does not end",
         epub,
         book,
         {.body = book, .repeat = 40'000, .withoutLength = true},
         "where",
         0,
         1},
        {"a damaged zip", epub, damaged(book), {}, "damaged", 1, 1},
        {"a damaged chapter", epub, withDamagedEntry(chapters, "OEBPS/ch2.xhtml"), {}, "damaged", 1, 1},
        {"a zip without the type of an EPUB", epub, withoutItsType.zipped(), {}, "damaged", 1, 1},
        {"a talking book without its navigation file", "application/x-daisy202+zip", noNavigation, {}, "damaged", 1, 1},
        {"a page in place of a PDF", "application/pdf", "<html>Not found</html>", {}, "web page", 0, 1},
        {"a page of another length in place of an EPUB",
         epub,
         book,
         {.body = "\n<!DOCTYPE html>\n<title>Sign in</title>", .headers = {{"Content-Type", "text/html"}}},
         "web page",
         0,
         1},
    };
    for (auto [what, mimeType, file, reply, message, leastProgress, mostProgress] : cases) {
        if (reply.body.empty() && reply.status == 200)
            reply.body = file;
        server.on("GET", "/emma-file", reply);
        const BookDownload* download = host.download(offer(mimeType, file.size()));
        ASSERT_TRUE(download) << what;
        EXPECT_EQ(download->state, DownloadState::Failed) << what;
        const std::string told = download->message ? download->message.load() : "";
        EXPECT_THAT(told, HasSubstr(message)) << what;
        EXPECT_EQ(told.empty(), !*message) << what;
        EXPECT_GE(download->progress, leastProgress) << what;
        EXPECT_LE(download->progress, mostProgress) << what;
        EXPECT_THAT(host.localBooks(), testing::IsEmpty()) << what;
        EXPECT_THAT(filesOfTheBook(), testing::IsEmpty()) << what;
        EXPECT_THAT(temporaryEntries(), testing::Each(Not(testing::EndsWith("Emma")))) << what;
    }

    server.on("GET", "/emma-file", HttpReply{.body = book, .withoutLength = true});
    for (int time = 0; time < 2; ++time) {
        EXPECT_TRUE(downloadsAndOpens(offer(epub, book.size()))) << time;
        const auto listed = host.localBooks();
        ASSERT_EQ(listed.size(), 1u) << time;
        EXPECT_THAT(filesOfTheBook(), testing::ElementsAre(listed[0]->locations->url)) << time;
    }
}

/// Two books of one title, "Poems", each with its file, and a publication whose size is told for its two forms.
TEST_F(CatalogueDownloads, BooksOfOneTitleAndEachFormOfAPublicationAreDownloadedAndKept) {
    const std::string first = test::Epub{.title = "Poems", .chapters = {"<p>First volume.</p>"}}.files().zipped();
    const std::string second = test::Epub{.title = "Poems", .chapters = {"<p>Second volume.</p>"}}.files().zipped();
    const std::string epub = smallEpub();
    const std::string pdf = test::Pdf{.pages = {test::pageOfLines({"Emma, in print."})}}.bytes();
    ASSERT_NE(pdf.size(), 1283u);
    serve("GET", "/find", R"({"publications": [
        {"metadata": {"title": "Poems", "identifier": "vol-1"},
         "links": [{"rel": "http://opds-spec.org/acquisition", "href": "vol-1", "type": "application/epub+zip"}]},
        {"metadata": {"title": "Poems", "identifier": "vol-2"},
         "links": [{"rel": "http://opds-spec.org/acquisition", "href": "vol-2", "type": "application/epub+zip"}]},
        {"metadata": {"title": "Emma", "identifier": "emma", "size": 1283},
         "links": [{"rel": "http://opds-spec.org/acquisition", "href": "emma-epub", "type": "application/epub+zip"},
                   {"rel": "http://opds-spec.org/acquisition", "href": "emma-pdf", "type": "application/pdf"}]}]})");
    server.on("GET", "/vol-1", HttpReply{first});
    server.on("GET", "/vol-2", HttpReply{second});
    // A server that calls every file a page still sends the book.
    server.on("GET", "/emma-epub", HttpReply{.body = epub, .headers = {{"Content-Type", "text/html"}}});
    // Without a length of its own, the told size binds nothing either.
    server.on("GET", "/emma-pdf", HttpReply{.body = pdf, .withoutLength = true});

    const auto books = test::itemsOf(host.search("opds2", "", "Sfind")->books);
    ASSERT_EQ(books.size(), 3u);
    EXPECT_STREQ(books[0]->id, books[1]->id);
    for (const Book* book : books)
        EXPECT_TRUE(downloadsAndOpens(*book)) << book->localId;
    bs::dll::Location* inPrint = books[2]->locations->next;
    ASSERT_TRUE(inPrint);
    EXPECT_EQ(std::string(inPrint->mimetype), "application/pdf");
    EXPECT_TRUE(downloadsAndOpens(*books[2], inPrint));

    std::map<std::string, std::string> kept;
    for (const Book* book : host.localBooks())
        kept[std::string(book->localId) + " " + test::valueOf(book->metaNvp, "org_mimetype")] =
            test::readFile(book->locations->url);
    EXPECT_THAT(kept, testing::ElementsAre(testing::Pair("emma application/epub+zip", epub),
                                           testing::Pair("emma application/pdf", pdf),
                                           testing::Pair("vol-1 application/epub+zip", first),
                                           testing::Pair("vol-2 application/epub+zip", second)));
    // Each download's own folder goes with its file.
    EXPECT_THAT(temporaryEntries(), testing::Each(Not(testing::EndsWith("Poems"))));
    EXPECT_THAT(temporaryEntries(), testing::Each(Not(testing::EndsWith("Emma"))));
}

} // namespace
