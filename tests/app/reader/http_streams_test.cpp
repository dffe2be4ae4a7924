#include "reader/http_streams.h"
#include "shell/localization.h"
#include "support/encoding_labels.h"
#include "support/folders.h"
#include "support/http_server.h"
#include "support/reply_forms.h"

#include <gmock/gmock.h>

namespace lq {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using test::HttpReply;

struct MockObserver : StreamObserver {
    MOCK_METHOD(void, onBuffering, (bool), (override));
    MOCK_METHOD(void, onFailure, (const std::string&), (override));
    MOCK_METHOD(void, onServerMessage, (const std::string&), (override));
};

class HttpStreams : public testing::Test {
protected:
    HttpStreams() {
        HttpReply sound = HttpReply::withStatus(200, "0123456789");
        server.on("HEAD", "/sound", sound);
        sound.gate = gate;
        server.on("GET", "/sound", sound);
    }

    std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
    test::TempFolder folder;
    test::HttpServer server;
    HTTPStreamSession session{folder.path()};
    testing::StrictMock<MockObserver> observer;
    std::stop_source closed;
    StreamedBook book{session, observer, closed.get_token(), 1min, 2min};
    std::string buffer = "....";
};

TEST_F(HttpStreams, APostSendsItsHeadersAndItsCookieServesTheResources) {
    HttpReply welcome = HttpReply::withStatus(200, "<yes/>");
    welcome.headers = {{"Set-Cookie", "session=42"}};
    server.on("POST", "/service", welcome);
    const char* lines[] = {"Content-Length:4", "Content-Type:text/xml;charset=utf-8", "Referer: http://a:1/", "broken"};
    HTTPPostStream post(book, server.url("/service"), headersFrom(lines), "<a/>");
    ASSERT_TRUE(post.open());
    EXPECT_EQ(post.size(), 6);
    EXPECT_FALSE(post.open());
    const test::HttpRequest sent = server.requests().at(0);
    EXPECT_EQ(sent.body, "<a/>");
    EXPECT_EQ(sent.header("Content-Type"), "text/xml;charset=utf-8");
    EXPECT_EQ(sent.header("Referer"), "http://a:1/");

    gate->open();
    HTTPGetStream get(book, server.url("/sound"), {});
    ASSERT_TRUE(get.open());
    get.seek(3, SeekOrigin::End);
    EXPECT_EQ(get.read(buffer), 3);
    EXPECT_EQ(buffer, "789.");
    for (const int outside : {10, 11, -1}) {
        get.seek(outside, SeekOrigin::Start);
        EXPECT_EQ(get.read(buffer), 0);
    }
    EXPECT_EQ(server.requests().back().cookie("session"), "42");
}

TEST_F(HttpStreams, AFaultReachesTheEngineAndItsTextTheObserver) {
    struct Case {
        std::string answer;
        const char* message;
        /// What the engine reads, when the stream opens.
        std::optional<std::string> read;
        std::string serverEncoding = "";
    };
    for (const auto& [answer, message, read, serverEncoding] : std::vector<Case>{
             {"<faultstring> No loan</faultstring>", " No loan", "<faultstring> No loan</faultstring>"},
             {"</faultstring><faultstring>", "", "</faultstring><faultstring>"},
             {"<issueContentResult>false<", nullptr, std::nullopt},
             {"", "", std::nullopt},
             {"\0<yes/>"s, "", std::nullopt},
             // By the rule for every answer, which the bookshelf's client reads by too.
             {"<yes>\xff</yes>", nullptr, "<yes>\uFFFD</yes>"},
             {"\xFF\xFE" + test::inUtf16("<faultstring>No</faultstring>", false), "No",
              "<faultstring>No</faultstring>"},
             {test::inUtf16("<?xml version='1.0'?><issueContentResult>false<", true), nullptr, std::nullopt},
             {"<?xml version='1.0' encoding='ISO-8859-1'?><faultstring>D\xE9j\xE0</faultstring>", "Déjà",
              "<faultstring>Déjà</faultstring>"},
             {"<?xml version='1.0' encoding='x-none'?><yes>\xC3\xA9</yes>", nullptr, "<yes>é</yes>"},
             {"<?xml-stylesheet href='a.css'?><yes/>", nullptr, "<?xml-stylesheet href='a.css'?><yes/>"},
             {"<?xml version='1.0' encoding='UTF-8'?><faultstring>D\xE9j\xE0</faultstring>", "Déjà",
              "<faultstring>Déjà</faultstring>", "latin1"}}) {
        server.on("POST", "/service", HttpReply::withStatus(500, answer));
        if (message)
            EXPECT_CALL(observer, onServerMessage(message)).RetiresOnSaturation();
        book.serverEncoding = serverEncoding;
        HTTPPostStream post(book, server.url("/service"), {}, "<a/>");
        ASSERT_EQ(post.open(), read.has_value()) << answer;
        if (read) {
            std::string engineReads(64, '.');
            engineReads.resize(static_cast<std::size_t>(post.read(engineReads)));
            EXPECT_EQ(engineReads, *read);
        }
    }
}

TEST_F(HttpStreams, TheEngineReadsAnAnswerByTheEncodingStandardsLabels) {
    for (const auto& [label, bytes, text] : test::eightBitLabels()) {
        const std::string declaration = test::declarationOf(label);
        server.on("POST", "/service", HttpReply::withStatus(200, declaration + "<r>" + bytes + "</r>"));
        HTTPPostStream post(book, server.url("/service"), {}, "<a/>");
        ASSERT_TRUE(post.open()) << label;
        std::string engineReads(post.size(), '.');
        engineReads.resize(static_cast<std::size_t>(post.read(engineReads)));
        // The engine is given the text without its declaration, which no longer tells its encoding.
        EXPECT_EQ(engineReads, "<r>" + text + "</r>") << label;
    }
}

TEST_F(HttpStreams, TheMarkThenTheHeaderThenTheDeclarationNameTheEncodingOfAnAnswer) {
    const auto reading = [&](const std::string& body, const std::string& contentType) {
        HttpReply reply = HttpReply::withStatus(200, body);
        reply.headers = {{"Content-Type", contentType}};
        server.on("POST", "/service", reply);
        HTTPPostStream post(book, server.url("/service"), {}, "<a/>");
        std::string engineReads(64, '.');
        engineReads.resize(post.open() ? static_cast<std::size_t>(post.read(engineReads)) : 0);
        return engineReads;
    };
    for (const auto& [label, bytes, text] : test::eightBitLabels())
        EXPECT_EQ(reading("<r>" + bytes + "</r>", "text/xml; charset=\"" + std::string(label) + '"'),
                  "<r>" + text + "</r>")
            << label;
    const std::string sjis = "<r>\x93\xFA\x96\x7B</r>";
    const std::string declared = "<?xml version='1.0' encoding='windows-1252'?>";
    EXPECT_EQ(reading(declared + sjis, "text/xml; charset=Shift_JIS"), "<r>日本</r>");
    EXPECT_EQ(reading(declared + sjis, "text/xml"), "<r>\u201C\u00FA\u2013{</r>");
    EXPECT_EQ(reading("\xEF\xBB\xBF<r>\xE6\x97\xA5</r>", "text/xml; charset=Shift_JIS"), "<r>日</r>");
    EXPECT_EQ(reading("<r>\xE6\x97\xA5</r>", "text/xml"), "<r>日</r>");
    EXPECT_CALL(observer, onServerMessage("日本"));
    EXPECT_EQ(reading("<faultstring>\x93\xFA\x96\x7B</faultstring>", "text/xml; charset=sjis"),
              "<faultstring>日本</faultstring>");
}

TEST_F(HttpStreams, AClosedBookStillSendsItsPostButAwaitsNoAnswer) {
    HttpReply welcome = HttpReply::withStatus(200, "<yes/>");
    welcome.gate = gate;
    server.on("POST", "/service", welcome);
    closed.request_stop();
    EXPECT_FALSE(HTTPPostStream(book, server.url("/service"), {}, "<logOff/>").open());
    gate->open();
    for (int wait = 0; wait < 500 && server.requests("/service").empty(); ++wait)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(server.requests("/service").size(), 1);
    EXPECT_EQ(server.requests("/service").at(0).body, "<logOff/>");
}

TEST_F(HttpStreams, AStalledReadBuffersThenFailsAndItsLateAnswerTouchesNothing) {
    book.bufferingNoticeAfter = 20ms;
    book.readLimit = 40ms;
    HTTPGetStream stream(book, server.url("/sound"), {});
    ASSERT_TRUE(stream.open());
    const testing::InSequence order;
    EXPECT_CALL(observer, onBuffering(true));
    EXPECT_CALL(observer, onBuffering(false));
    EXPECT_CALL(observer, onFailure(LocalizedString("streaming-stream_timeout")));
    // An error, which the engine does not take for the end of a file without sound.
    EXPECT_EQ(stream.read(buffer), -1);

    gate->open();
    book.bufferingNoticeAfter = 1min;
    HTTPGetStream patient(book, server.url("/sound"), {});
    std::string other = "..";
    ASSERT_TRUE(patient.open());
    EXPECT_EQ(patient.read(other), 2);
    EXPECT_EQ(buffer, "....");

    EXPECT_CALL(observer, onFailure(LocalizedString("streaming-stream_connectionIssue")));
    EXPECT_FALSE(HTTPGetStream(book, server.url("/missing"), {}).open());
}

TEST_F(HttpStreams, ClosingTheBookEndsAWaitingReadWithoutAWord) {
    HTTPGetStream stream(book, server.url("/sound"), {});
    ASSERT_TRUE(stream.open());
    const std::jthread closer([this] {
        while (server.requests().size() < 2)
            std::this_thread::sleep_for(5ms);
        closed.request_stop();
    });
    EXPECT_EQ(stream.read(buffer), 0);
}

TEST_F(HttpStreams, AbandoningEndsTheWaitsUnderWayWithoutAWordButNoLaterOne) {
    Abandonment abandonment;
    book.abandonment = &abandonment;
    HTTPGetStream stream(book, server.url("/sound"), {});
    ASSERT_TRUE(stream.open());
    const std::jthread puller([&] {
        while (server.requests().size() < 2)
            std::this_thread::sleep_for(5ms);
        abandonment.pull();
    });
    EXPECT_EQ(stream.read(buffer), 0);

    gate->open();
    EXPECT_EQ(stream.read(buffer), 4);
    EXPECT_EQ(buffer, "0123");
}

} // namespace
} // namespace lq
