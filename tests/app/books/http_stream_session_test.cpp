#include "app/support/file_server.h"
#include "app/support/unruly_answers.h"
#include "books/content_range.h"
#include "books/http_stream_session.h"
#include "support/http_server.h"

#include <gmock/gmock.h>

#include <future>
#include <random>

namespace lq {
namespace {

namespace fs = std::filesystem;
using test::FileServer;
using test::HttpReply;
using testing::ElementsAre;

constexpr std::int64_t chunk = StreamFile::chunkSize;

std::string noise(std::int64_t size) {
    std::string bytes(size, '\0');
    unsigned state = 1;
    for (char& byte : bytes) {
        state = state * 1'664'525 + 1'013'904'223;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

class StreamSession : public testing::Test {
protected:
    std::int64_t open(const std::string& url, const std::string& localPath = "") {
        const auto size = std::make_shared<std::promise<std::int64_t>>();
        session.getPartialInitResourceWithUrl(url, {{"X-LocalPath", localPath}},
                                              [size](std::int64_t bytes) { size->set_value(bytes); });
        return size->get_future().get();
    }

    /// The bytes, or else the message.
    std::string read(const std::string& url, std::int64_t start, std::int64_t length) {
        const auto result = std::make_shared<std::promise<std::string>>();
        const auto onComplete = [result](bool ok, std::string data, std::string message) {
            result->set_value(ok ? data : message);
        };
        if (session.getPartialWithUrl(url, start, length, onComplete) == ReadStart::NothingToRead)
            return "nothing";
        return result->get_future().get();
    }

    /// Serves the resource whole, whatever range is asked for.
    std::string serve(const std::string& path, const std::string& body, const std::string& type = "audio/mpeg") {
        HttpReply reply = HttpReply::withStatus(200, body);
        reply.headers = {{"Content-Type", type}};
        server.on("HEAD", path, reply);
        server.on("GET", path, reply);
        return server.url(path);
    }

    std::vector<std::string> rangesAskedOf(const std::string& path) const {
        std::vector<std::string> ranges;
        for (const auto& request : server.requests(path)) {
            if (request.method == "GET")
                ranges.push_back(request.header("Range"));
        }
        return ranges;
    }

    static constexpr std::int64_t budget = 40 * chunk;
    test::TempFolder folder;
    test::HttpServer server;
    StreamCache cache{folder.path()};
    HTTPStreamSession session{folder.path(), budget};
};

TEST(ContentRange, GivesTheNumbersThatAreThere) {
    EXPECT_EQ(parseContentRange("bytes 0-131071/500000"), (ContentRange{0, 131071, 500000}));
    EXPECT_EQ(parseContentRange("bytes */500000"), (ContentRange{{}, {}, 500000}));
    EXPECT_EQ(parseContentRange("bytes 0-99/*"), (ContentRange{0, 99, {}}));
    EXPECT_EQ(parseContentRange("bytes 1-2/99999999999999999999"), (ContentRange{1, 2, {}}));
}

TEST_F(StreamSession, RandomReadsEqualTheFileAndStayWithinTheBudget) {
    const std::string content = noise(50'000'000);
    std::mt19937_64 random(7);
    for (const auto ranges : {FileServer::Ranges::Served, FileServer::Ranges::Ignored}) {
        const FileServer files(ranges);
        for (const std::int64_t size : {1, 131'071, 131'072, 262'144, 50'000'000}) {
            const std::string_view file(content.data(), size);
            const std::string name = std::to_string(size) + ".mp3";
            files.write(name, file);
            const std::string url = files.url(name);
            ASSERT_EQ(open(url), size);
            ASSERT_EQ(read(url, size - 1, 10), file.substr(size - 1));
            for (int i = 0; i < 25; ++i) {
                const std::size_t start = random() % size;
                const std::size_t length = 1 + random() % (3 * chunk);
                ASSERT_TRUE(read(url, start, length) == file.substr(start, length)) << size << " at " << start;
                ASSERT_LE(session.bytesHeld(), budget);
            }
            EXPECT_EQ(read(url, size, 1), "nothing");
            session.closeResourceWithUrl(url);
        }
    }
}

TEST_F(StreamSession, AsksForRunsOfMissingChunksAndAheadOfASteadyReader) {
    const std::string file = noise(20 * chunk);
    const std::string url = serve("/a", file);
    server.on("GET", "/a", [&file](const test::HttpRequest& request) {
        const ContentRange range = parseContentRange(request.header("Range") + '/');
        const std::int64_t last = range.end.value_or(file.size() - 1);
        HttpReply reply = HttpReply::withStatus(206, file.substr(*range.start, last + 1 - *range.start));
        reply.headers = {
            {"Content-Range", "bytes " + std::to_string(*range.start) + '-' + std::to_string(last) + "/*"}};
        return reply;
    });
    open(url, "a.mp3");
    EXPECT_EQ(read(url, 131'000, 100), file.substr(131'000, 100));
    EXPECT_EQ(read(url, 20 * chunk - 10, 10), file.substr(20 * chunk - 10));
    EXPECT_EQ(read(url, 17 * chunk, 1), file.substr(17 * chunk, 1));
    EXPECT_THAT(rangesAskedOf("/a"), ElementsAre("bytes=0-262144", "bytes=2490368-", "bytes=2228224-2359296"));
    EXPECT_EQ(server.requests().back().header("X-LocalPath"), "");

    // Two runs, on either side of the chunk that is there.
    EXPECT_TRUE(read(url, 16 * chunk, 3 * chunk) == file.substr(16 * chunk, 3 * chunk));
    EXPECT_EQ(rangesAskedOf("/a").size(), 5U);

    for (std::int64_t start = 0; start < 10 * chunk; start += chunk / 2)
        ASSERT_TRUE(read(url, start, chunk / 2) == file.substr(start, chunk / 2));
    EXPECT_LE(rangesAskedOf("/a").size(), 8U);
}

TEST_F(StreamSession, NeverDeliversWhatIsNotTheRange) {
    const std::string file = noise(3 * chunk);
    HttpReply cutOff = HttpReply::withStatus(200, file);
    cutOff.cutAfter = 1000;
    const struct {
        std::string path;
        HttpReply reply;
        testing::Matcher<std::string> result;
        std::size_t requests;
    } cases[] = {
        {"/error", HttpReply::withStatus(500), server.url("/error") + ": 500 - Internal Server Error", 1},
        {"/empty", HttpReply::withStatus(200), "Number of retries exceeded.", 4},
        {"/short", HttpReply::withStatus(200, "<html>Please sign in</html>"), "Number of retries exceeded.", 4},
        {"/cut", cutOff, testing::SizeIs(testing::Gt(10)), 1},
    };
    for (const auto& [path, reply, result, requests] : cases) {
        const std::string url = serve(path, file);
        server.on("GET", path, reply);
        open(url);
        EXPECT_THAT(read(url, 0, 10), result) << path;
        EXPECT_EQ(rangesAskedOf(path).size(), requests) << path;
    }

    const std::string url = serve("/shifted", file);
    server.on("GET", "/shifted", [&file](const test::HttpRequest& request) {
        HttpReply wrong = HttpReply::withStatus(206, file.substr(5));
        wrong.headers = {{"Content-Range", "bytes 5-393215/393216"}};
        return request.header("Range").empty() ? HttpReply::withStatus(200, file) : wrong;
    });
    open(url);
    EXPECT_EQ(read(url, chunk, 10), file.substr(chunk, 10));
    EXPECT_THAT(rangesAskedOf("/shifted"), ElementsAre("bytes=131072-262144", ""));
}

TEST_F(StreamSession, LearnsTheSizeInWhateverWayTheServerTellsIt) {
    HttpReply ranged;
    ranged.headers = {{"Content-Range", "bytes 0-0/9000000000000000000"}};
    server.on("HEAD", "/vast", ranged);
    EXPECT_EQ(open(server.url("/vast")), 9'000'000'000'000'000'000);

    const std::string file = noise(30 * chunk);
    server.on("GET", "/no-head", HttpReply::withStatus(200, file));
    EXPECT_EQ(open(server.url("/no-head")), std::ssize(file));
    EXPECT_EQ(read(server.url("/no-head"), 5, 5), file.substr(5, 5));
    EXPECT_EQ(rangesAskedOf("/no-head").size(), 1U);
    EXPECT_EQ(read(server.url("/no-head"), 29 * chunk, 5), file.substr(29 * chunk, 5));

    HttpReply chunked = HttpReply::withStatus(200, "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
    chunked.headers = {{"Transfer-Encoding", "chunked"}};
    server.on("GET", "/chunked", chunked);
    EXPECT_EQ(open(server.url("/chunked")), 5);
    EXPECT_EQ(read(server.url("/chunked"), 1, 50), "bcde");

    for (const std::string& url : {server.url("/missing"), std::string("file:///etc/passwd"), std::string("no url")})
        EXPECT_EQ(open(url), 0) << url;
}

TEST_F(StreamSession, StoresTextsAndImagesUnderTheirOwnBookButNeverSound) {
    const std::pair<const char*, std::string> kinds[] = {
        {"text/html; charset=utf-8", "\1body"}, {"text/xml", "\2body"}, {"image/png", "\3body"}, {"audio/mpeg", ""}};
    for (const auto& [type, stored] : kinds) {
        const std::string name = std::to_string(server.requests().size());
        const std::string url = serve('/' + name, "body", type);
        session.setBookIdWithId("12");
        open(url, name);
        read(url, 0, 4);
        session.setBookIdWithId("next");
        session.closeResourceWithUrl(url);
        session.releasePartials();
        const fs::path path = cache.cacheFilePath("12", name);
        EXPECT_EQ(exists(path) ? test::readFile(path) : "", stored);
    }
    server.stop();
    session.setBookIdWithId("12");
    EXPECT_EQ(open(server.url("/elsewhere"), "0"), 4);
    EXPECT_EQ(read(server.url("/elsewhere"), 0, 9), "body");
}

TEST_F(StreamSession, ClosingAndTrimmingSpareWhatAnotherStreamHasOpen) {
    const std::string url = serve("/a", "<smil/>", "application/smil");
    open(url);
    open(url);
    read(url, 0, 1);
    session.closeResourceWithUrl(url);
    EXPECT_EQ(read(url, 0, 9), "<smil/>");
    session.closeResourceWithUrl(url);
    EXPECT_EQ(read(url, 0, 9), "nothing");

    const std::string sound = serve("/b", "sound");
    session.setPartialInitResourceWithUrl(sound, 5, "audio/mpeg", "b");
    read(sound, 0, 1);
    session.trimCacheWithAgressive(true);
    EXPECT_EQ(read(sound, 0, 9), "sound");
}

TEST_F(StreamSession, TheBudgetGoesToTextFirstAndThereToWhatWasReadLast) {
    const auto load = [&](const std::string& name, std::int64_t chunks, const std::string& type) {
        const std::string url = serve('/' + name, noise(chunks * chunk), type);
        read(url, 0, open(url, name));
        session.closeResourceWithUrl(url);
    };
    load("image", 6, "image/png");
    load("older", 18, "text/html");
    load("newer", 15, "text/html");
    EXPECT_EQ(session.bytesHeld(), 39 * chunk);
    load("sound", 4, "audio/mpeg");
    EXPECT_EQ(session.bytesHeld(), 39 * chunk);
    load("newest", 10, "text/html");
    EXPECT_EQ(read(server.url("/image"), 0, 1), "nothing");
    EXPECT_EQ(read(server.url("/older"), 0, 1), "nothing");
    EXPECT_EQ(session.bytesHeld(), 25 * chunk);
}

TEST_F(StreamSession, AWholeGetGivesTheBodyAndItsTypeOrNothing) {
    server.on("GET", "/gone", HttpReply::withStatus(404, "page"));
    for (const auto& [url, expected] :
         {std::pair{serve("/a", "body", "text/plain"), "body|text/plain"}, {server.url("/gone"), "|"}}) {
        const auto answer = std::make_shared<std::promise<std::string>>();
        session.getAllFromUrl(url, {}, [answer](auto body, auto type) { answer->set_value(body + '|' + type); });
        EXPECT_EQ(answer->get_future().get(), expected);
    }
}

TEST_F(StreamSession, AnAnswerPastItsBoundIsNoneAndIsNeverUnpacked) {
    server.on("POST", "/endless", test::endlessReply());
    server.on("GET", "/packed", test::gzipBomb(std::uint64_t{1} << 30));
    const auto post = std::make_shared<std::promise<std::string>>();
    session.postAllToUrl(server.url("/endless"), {}, "<soap/>", [post](auto body, auto) { post->set_value(body); });
    EXPECT_EQ(post->get_future().get(), "");

    // A server that compresses what was asked for as it is gives no part of the file.
    const auto packed = std::make_shared<std::promise<std::size_t>>();
    session.getAllFromUrl(server.url("/packed"), {}, [packed](auto body, auto) { packed->set_value(body.size()); });
    EXPECT_EQ(packed->get_future().get(), 0u);
    EXPECT_EQ(server.requests("/packed").at(0).header("Accept-Encoding"), "identity");

    // Nor does a resource of no stated size open past what memory holds for it.
    server.on("HEAD", "/unmeasured", HttpReply::withStatus(404));
    server.on("GET", "/unmeasured", test::endlessReply());
    EXPECT_EQ(open(server.url("/unmeasured")), 0);
    // One that says how large it is opens however large that is.
    constexpr std::int64_t large = std::int64_t{400} << 20;
    server.on("HEAD", "/stated", HttpReply::withStatus(404));
    server.on("GET", "/stated", test::hugeReply(large));
    EXPECT_EQ(open(server.url("/stated")), large);
}

TEST_F(StreamSession, CacheFilesAreNamedSafelyAndDeletedByBookOrByAge) {
    EXPECT_EQ(cache.cacheFilePath("12", "").filename(), "st_12_47DEQpj8HBSa-_TImW-5JCeuQeRkm5NMpJWZG3hSuFU...bi1");
    EXPECT_EQ(cache.cacheFilePath("/../../x", "a").parent_path(), folder.path());

    std::vector<std::string> books = {"12", "123", "12_3", "old", "reread"};
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::days(31);
    for (const std::string& book : books)
        test::writeFile(cache.cacheFilePath(book, "a"), "\1text");
    for (const fs::path& path :
         {cache.cacheFilePath("old", "a"), cache.cacheFilePath("reread", "a"), folder.write("stay", "")})
        last_write_time(path, longAgo);
    StreamFile file;
    file.bookId = "reread";
    file.localPath = "a";
    ASSERT_TRUE(cache.loadStoredFile(file));

    cache.deleteStoredItemsOfBookWithId("12");
    cache.deleteOldItems();
    std::erase_if(books, [&](const std::string& book) { return !exists(cache.cacheFilePath(book, "a")); });
    EXPECT_THAT(books, ElementsAre("123", "12_3", "reread"));
    EXPECT_TRUE(exists(folder / "stay"));
}

} // namespace
} // namespace lq
