#include "bookshelf/providers/support/sample_providers.h"
#include "support/book_builder.h"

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
        bs_setDeploymentValue("opds_reachability_url", server.url("/public").c_str());
        serve("GET", "/public", "");
        // The catalogue's own feed, which a sign-in asks for.
        serve("GET", "/", R"({"publications": []})");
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

    /// The files of the engine's folders that are named after the book.
    std::vector<fs::path> filesOfTheBook() const {
        std::vector<fs::path> found;
        for (const char* folder : {"books", "Downloads", "tmp"}) {
            for (const auto& entry : fs::recursive_directory_iterator(host.folder(folder))) {
                if (entry.is_regular_file() && entry.path().filename().string().find("Emma") != std::string::npos)
                    found.push_back(entry.path());
            }
        }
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

TEST_F(CatalogueDownloads, AFileThatIsCutDamagedOrNotItsFormatFailsAndADownloadAgainGivesOneBookThatOpens) {
    constexpr char epub[] = "application/epub+zip";
    const std::string book = smallEpub();
    const std::size_t half = book.size() / 2;
    test::BookFiles withoutItsType = test::Epub{.chapters = {"<p>Hello.</p>"}}.files();
    withoutItsType.remove("mimetype");
    const std::string noNavigation = test::BookFiles{{"text.html", test::xhtmlOf("<p>Hello.</p>")}}.zipped();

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
        {"a reset", epub, book, {.body = book, .cutAfter = half, .reset = true}, "", 0, 0.6},
        {"a 503", epub, book, HttpReply::withStatus(503, "Come back later"), "", 0, 0},
        {"fewer bytes than Content-Length", epub, book, {.body = book, .cutAfter = half}, "", 0, 0.6},
        {"chunks without the last",
         epub,
         book,
         {.body = chunksOf(book, half), .headers = {{"Transfer-Encoding", "chunked"}}, .withoutLength = true},
         "",
         0,
         0.6},
        {"fewer bytes without Content-Length",
         epub,
         book,
         {.body = book.substr(0, half), .withoutLength = true},
         "broke off after",
         0.4,
         0.6},
        {"more bytes than the catalogue gave", epub, book, {.body = book + "trailing"}, "where", 1, 1},
        {"a damaged zip", epub, damaged(book), {}, "damaged", 1, 1},
        {"a zip without the type of an EPUB", epub, withoutItsType.zipped(), {}, "damaged", 1, 1},
        {"a talking book without its navigation file", "application/x-daisy202+zip", noNavigation, {}, "damaged", 1, 1},
        {"a page in place of a PDF", "application/pdf", "<html>Not found</html>", {}, "damaged", 1, 1},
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
    }

    server.on("GET", "/emma-file", HttpReply{.body = book, .withoutLength = true});
    for (int time = 0; time < 2; ++time) {
        EXPECT_TRUE(downloadsAndOpens(offer(epub, book.size()))) << time;
        const auto listed = host.localBooks();
        ASSERT_EQ(listed.size(), 1u) << time;
        EXPECT_THAT(filesOfTheBook(), testing::ElementsAre(listed[0]->locations->url)) << time;
    }
}

} // namespace
