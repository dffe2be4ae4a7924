#include "engine/support/reader_fixture.h"
#include "foundation/memorystream.h"
#include "foundation/stream_handles.h"
#include "loaders/dodp_loader.h"
#include "loaders/vuv_descriptor.h"
#include "support/daisy_online_service.h"

#include <cstring>
#include <libsoup/soup.h>
#include <ust/load.h>
#include <ust/meta.h>
#include <ust/reader.h>
#include <ust/stream.h>

using namespace testing;
using namespace std::literals;

namespace {

/// A host's HTTP with cookies, which notes what the engine asks of it.
class HttpHost {
public:
    HttpHost() {
        current_ = this;
        soup_session_add_feature_by_type(session_, SOUP_TYPE_COOKIE_JAR);
        ust_stream_setOnHTTPGet([](const char* url, unsigned count, const char** lines) {
            return current_->send(url, {lines, lines + count}, nullptr);
        });
        ust_stream_setOnHTTPPost([](const char* url, unsigned count, const char** lines, const char* body) {
            return current_->send(url, {lines, lines + count}, body);
        });
        ust_stream_setOnHTTPPrepareState([](int state) { current_->announced.push_back(std::to_string(state)); });
        ust_stream_setOnHTTPPrepare([](const char*, unsigned count, const char** lines) {
            current_->announced.push_back(std::string(lines[count - 3]).substr("X-LocalPath: "s.size()));
        });
    }

    ~HttpHost() {
        ust_stream_setOnHTTPGet(nullptr);
        ust_stream_setOnHTTPPost(nullptr);
        ust_stream_setOnHTTPPrepareState(nullptr);
        ust_stream_setOnHTTPPrepare(nullptr);
        g_object_unref(session_);
    }

    /// The states and the names of the resources.
    std::vector<std::string> announced;
    std::vector<ust::HttpHeaders> headersSent;

private:
    int send(const char* url, const ust::HttpHeaders& headers, const char* body) {
        headersSent.push_back(headers);
        g_autoptr(SoupMessage) message = soup_message_new(body ? "POST" : "GET", url);
        for (const std::string& line : headers) {
            const std::size_t colon = line.find(':');
            soup_message_headers_replace(soup_message_get_request_headers(message), line.substr(0, colon).c_str(),
                                         line.c_str() + colon + 1);
        }
        if (body) {
            g_autoptr(GBytes) bytes = g_bytes_new(body, std::strlen(body));
            soup_message_set_request_body_from_bytes(message, nullptr, bytes);
        }
        g_autoptr(GBytes) reply = soup_session_send_and_read(session_, message, nullptr, nullptr);
        if (!reply)
            return ust::noHandle;
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(reply, &size));
        return ust::addReadStream(std::make_shared<ust::memorystream>(std::string(data, data + size)));
    }

    static inline HttpHost* current_ = nullptr;
    SoupSession* session_ = soup_session_new_with_options("proxy-resolver", nullptr, nullptr);
};

std::string descriptorOf(const std::vector<std::string>& texts) {
    ust::serializer::MemoryWriter writer;
    writer.write("vuv\0\x10\0"sv);
    for (const std::string& text : texts)
        writer.writeString(text);
    return writer.bytes();
}

/// The host comes first, since it must outlive the open book.
class StreamedBook : protected HttpHost, public test::ReaderFixture {
protected:
    StreamedBook() {
        lend("daisy", test::TalkingBook{.chapters = {{{{"One"}, {"Hello"}}}, {{{"Two"}}}}}.daisy202());
        lend("epub", test::Epub{.chapters = {"<h1>First</h1>", "<p>Second</p>"}}.files());
    }

    void lend(const std::string& id, const test::BookFiles& files) {
        auto& resources = service.items[id].resources = {};
        for (const auto& [name, content] : files)
            resources.push_back({name, content});
    }

    bool loadVuv(const std::string& mediaType, const std::string& id, const std::string& kind = {}) {
        const std::string bytes = descriptorOf({mediaType, "ann", service.password, id, service.url(), "any", kind});
        return ust_reader_load_vuv(folder.write("book.vuv", bytes).c_str());
    }

    std::shared_ptr<ust::ResourceLoader> open(std::vector<test::DaisyOnlineService::Resource> resources) {
        service.items["loose"].resources = std::move(resources);
        return ust::openDODPStream({service.url(), "ann", service.password, "loose", {}, {"X-Extra: 1"}});
    }

    test::DaisyOnlineService service;
};

} // namespace

TEST(VuvDescriptor, IsValidOnlyWhenWhole) {
    ust::VuvDescriptor descriptor;
    const auto isValid = [&](const std::string& bytes) {
        return ust::readVuvDescriptor(std::make_shared<ust::memorystream>(bytes), descriptor);
    };
    EXPECT_TRUE(isValid("vuv\0\x10\x7f"s + std::string(28, '\0') + "more"));

    const std::string whole = descriptorOf({"type", "ann", "pass", "id", "url", "", "kind"});
    for (std::size_t length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(isValid(whole.substr(0, length))) << length;
    for (const std::string& start : {"\0vuv"s, "vuv\0\x0f"s, "vuv\0\x11"s, "vuv\0\x10\0\xff\xff\xff\xff"s})
        EXPECT_FALSE(isValid(start + whole.substr(start.size()))) << PrintToString(start);
}

TEST_F(StreamedBook, OpensAsTheDescriptorsMediaTypeSays) {
    ASSERT_TRUE(loadVuv("application/x-daisy202+vuv", "daisy"));
    EXPECT_THAT(texts(), ElementsAre("One", "Hello", "Two"));
    EXPECT_EQ(ust_reader_meta_getAudioLength(), 3);
    EXPECT_THAT(service.calls(),
                ElementsAre("logOn ann", "getServiceAttributes", "setReadingSystemAttributes",
                            "getContentMetadata daisy", "issueContent daisy", "getContentResources daisy"));
    for (const char* mediaType : {"application/epub+dodp+vuv", "application/epub+dodp+audio+vuv"}) {
        ASSERT_TRUE(loadVuv(mediaType, "epub"));
        EXPECT_THAT(texts(), ElementsAre("First", "Second"));
    }
    EXPECT_FALSE(loadVuv("application/epub+zip", "epub"));
    EXPECT_FALSE(ust_reader_load_vuv((folder / "missing.vuv").c_str()));
}

TEST_F(StreamedBook, OpensWithoutADescriptor) {
    const std::string url = service.url();
    ASSERT_TRUE(ust_reader_load_epub_DODPv1(url.c_str(), "ann", service.password.c_str(), "epub"));
    EXPECT_THAT(texts(), ElementsAre("First", "Second"));

    ust_reader_load_setManufacturer("Quill & Co");
    EXPECT_TRUE(ust_reader_load_daisy202_DODPv1(url.c_str(), "ann", service.password.c_str(), "daisy"));
    ust_reader_load_setManufacturer(nullptr);
    EXPECT_THAT(headings(), ElementsAre("1:One", "1:Two"));
    EXPECT_THAT(service.server.requests("/service").at(service.calls().size() - 4).body,
                HasSubstr("<manufacturer>Quill &amp; Co<"));
}

TEST_F(StreamedBook, GivesEachServiceWhatItWants) {
    struct Case {
        std::string kind;
        std::vector<std::string> questions;
        std::string userAgent;
    };
    const std::string shelve = "getQuestions addToBookshelf=daisy";
    for (const auto& [kind, questions, userAgent] : std::vector<Case>{
             {"362e694e-a745-494b-af1e-792f42299b79", {shelve, "getQuestions addToBookshelf=add"}, ""},
             {"771e94c0-4d42-50f5-8f96-0800200c9a66", {shelve}, ""},
             {"042a52e4-77ea-4d62-ae5d-8490ad59addf", {}, "QuorvinBookshelf"},
             {"0e6572c4-0144-4d6d-a103-650b6996e566", {}, "QuorvinBookshelf"},
             {"771E94C0-4D42-50F5-8F96-0800200C9A66", {}, ""},
         }) {
        SCOPED_TRACE(kind);
        const auto questionsBefore = std::ssize(service.calls("getQuestions"));
        const auto requestsBefore = service.server.requests().size();
        ASSERT_TRUE(loadVuv("", "daisy", kind));
        const auto asked = service.calls("getQuestions");
        EXPECT_EQ(std::vector(asked.begin() + questionsBefore, asked.end()), questions);
        // The first ends the session of the book before, as that book's service wants.
        const auto requests = service.server.requests();
        for (std::size_t index = requestsBefore + (requestsBefore > 0); index < requests.size(); ++index)
            EXPECT_EQ(requests[index].header("User-Agent"), userAgent);
    }
}

TEST_F(StreamedBook, LogsOnWithEscapedValues) {
    ASSERT_TRUE(open({{"a", "a"}}));
    const std::string envelope = R"(<?xml version="1.0" encoding="UTF-8"?>
<Envelope xmlns="http://schemas.xmlsoap.org/soap/envelope/">
  <Body>
    <logOn xmlns="http://www.daisy.org/ns/daisy-online/">
      <username>ann</username>
      <password>s3cret&amp;&lt;</password>
    </logOn>
  </Body>
</Envelope>)";
    EXPECT_EQ(service.server.requests().at(0).body, envelope);
    EXPECT_THAT(headersSent.at(0), ElementsAre("X-Extra: 1", "Content-Length:" + std::to_string(envelope.size()),
                                               "Content-Type:text/xml;charset=utf-8", "SOAPAction: \"/logOn\""));
    EXPECT_THAT(ust::dodp::getQuestions({"q", "\"/><x"}).envelope, HasSubstr(R"(value="&quot;/&gt;&lt;x">)"));
}

TEST_F(StreamedBook, StopsAtTheStepThatFailsAndKeepsTheOpenBook) {
    struct Case {
        std::string operation;
        test::HttpReply reply;
        int error;
    };
    namespace soap = test::soap;
    // Cut short in its last element, a reply may have lost what it was to say.
    const auto cut = [](std::string body) { return test::HttpReply{body.substr(0, body.rfind("</") - 1)}; };
    const std::string resource = R"(<resource uri="http://localhost/a" localURI="a.html" mimeType="text/html"/>)";
    ASSERT_TRUE(load(test::Epub{.chapters = {"<p>Open</p>"}}));
    for (const auto& [operation, reply, error] : std::vector<Case>{
             {"logOn", {}, Err_DODPStreamLoginError},
             {"logOn", soap::fault("internalServerError"), Err_DODPStreamLoginError},
             {"logOn", soap::response("logOn", "<logOnResult> false\n</logOnResult>"), Err_DODPStreamLoginError},
             {"logOn", cut(soap::response("logOn", "<logOnResult>true</logOnResult>").body), Err_DODPStreamLoginError},
             {"getServiceAttributes", {}, Err_DODPStreamError},
             {"setReadingSystemAttributes", {}, Err_DODPStreamError},
             {"getQuestions", {}, Err_DODPStreamError},
             {"getContentMetadata", {}, Err_DODPStreamError},
             {"issueContent", {}, Err_DODPStreamIssueContentError},
             {"getContentResources", {}, Err_DODPStreamError},
             {"getContentResources", soap::fault("invalidParameter"), Err_DODPStreamError},
             {"getContentResources", soap::response("getContentResources", "<resources/>"), Err_DODPStreamError},
             {"getContentResources", {"<html><body>Bad gateway<br></body></html>"}, Err_DODPStreamError},
             {"getContentResources",
              cut(soap::response("getContentResources", "<resources>" + resource + resource + "</resources>").body),
              Err_DODPStreamError},
         }) {
        SCOPED_TRACE(operation + ": " + reply.body);
        announced.clear();
        service.on(operation, reply);
        EXPECT_FALSE(loadVuv("", "daisy", "362e694e-a745-494b-af1e-792f42299b79"));
        service.restore(operation);
        EXPECT_EQ(ust_reader_load_errors_getLatest(), error);
        // A session that was opened is ended.
        std::vector<std::string> calls = service.calls();
        if (operation != "logOn") {
            EXPECT_EQ(calls.back(), "logOff");
            calls.pop_back();
        }
        EXPECT_THAT(calls.back(), StartsWith(operation));
        EXPECT_EQ(service.openSessions(), 0);
        EXPECT_THAT(announced, ElementsAre("2"));
        EXPECT_THAT(texts(), ElementsAre("Open"));
    }
    // Some services refuse to issue what is on loan already.
    service.on("issueContent", soap::fault("invalidOperation"));
    EXPECT_TRUE(loadVuv("", "daisy"));
}

TEST_F(StreamedBook, LogsOffWhenTheBookClosesOrAnotherLogsOnInItsPlace) {
    ASSERT_TRUE(loadVuv("application/x-daisy202+vuv", "daisy"));
    EXPECT_EQ(service.openSessions(), 1);
    // Had it waited for the book to close, its log-off would have carried the new session's cookie.
    ASSERT_TRUE(loadVuv("application/epub+dodp+vuv", "epub"));
    const std::vector<std::string> calls = service.calls();
    EXPECT_THAT(std::vector(calls.begin() + 5, calls.begin() + 8),
                ElementsAre("getContentResources daisy", "logOff", "logOn ann"));
    EXPECT_EQ(service.openSessions(), 1);

    ust_reader_free_document();
    EXPECT_EQ(service.openSessions(), 0);
    EXPECT_EQ(service.sessionsLoggedOff(), 2);
}

TEST_F(StreamedBook, AnnouncesItsFilesInTheOrderOfNeed) {
    const std::string smil = "application/smil";
    auto loader = open({{"cover.png", "", "image/png"},
                        {"text.html", "", "text/html"},
                        {"x_00a1.smil", "", smil},
                        {"x_0100.smil", "", smil},
                        {"x_0012.smil", "", smil},
                        {"x_b.smil", "", smil},
                        {"s.smil", "", smil},
                        {"s", "", smil},
                        {"1.mp3", "", "audio/mpeg"},
                        {"NCC.HTM", "", "text/html"},
                        {"old/ncc.html", "", "text/html"}});
    loader.reset();
    EXPECT_THAT(announced, ElementsAre("0", "NCC.HTM", "s.smil", "s", "x_b.smil", "x_0012.smil", "x_0100.smil",
                                       "x_00a1.smil", "text.html", "old/ncc.html", "cover.png", "1", "3", "2"));
    EXPECT_THAT(service.server.requests("/files"), IsEmpty());
}

TEST_F(StreamedBook, FindsFilesHoweverTheBookSpellsThem) {
    const auto loader = open({{"NCC.HTML", "ncc"}, {"a/My File.mp3", "sound"}, {"./dotted", "dots"}});
    ASSERT_TRUE(loader);
    for (const auto& [name, content] : {std::pair{"ncc.html", "ncc"},
                                        {"./Ncc.html", "ncc"},
                                        {"a/../NCC.HTML", "ncc"},
                                        {"a/My%20File.mp3", "sound"},
                                        {"a/b/c/../../MY%20FILE.mp3", "sound"},
                                        {"./dotted", "dots"},
                                        {"My File.mp3", "none"},
                                        {"../ncc.html", "ncc"}})
        EXPECT_EQ(ust::readWhole(loader->loadResource(name, "")).value_or("none"), content) << name;
}

TEST_F(StreamedBook, HandsTheHostOnlyWebAddressesAndWholeHeaderLines) {
    service.server.on("GET", "/cover", test::HttpReply{"picture"});
    service.on("getContentResources",
               test::soap::envelope(R"(<d:resources xmlns:d="d">
                   <d:resource uri="file:///etc/passwd" localURI="local" mimeType="text/html"/>
                   <d:resource localURI="cover" mimeType="image/png&#13;&#10;Cookie: x" size="7" uri=")" +
                                    service.server.url("/cover?a=1&amp;#38;b=2") + R"("/></d:resources>)"));
    const auto loader = open({});
    ASSERT_TRUE(loader);
    EXPECT_THAT(announced, ElementsAre("0", "cover", "1", "3"));
    EXPECT_FALSE(loader->loadResource("local", ""));
    EXPECT_EQ(ust::readWhole(loader->loadResource("cover", "")), "picture");
    EXPECT_EQ(service.server.requests("/cover").at(0).query, "a=1&b=2");
    EXPECT_THAT(headersSent.back(),
                ElementsAre("X-Extra: 1", "X-LocalPath: cover", "X-Mimetype: image/pngCookie: x", "X-Size: 7"));

    headersSent.clear();
    EXPECT_FALSE(ust_reader_load_epub_DODPv1("ftp://127.0.0.1/service", "ann", "secret", "epub"));
    EXPECT_THAT(headersSent, IsEmpty());
}
