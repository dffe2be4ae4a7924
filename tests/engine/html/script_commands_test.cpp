#include "sample_books.h"

#include "api/page_server.h"
#include "api/script_commands.h"
#include "support/comma_locale.h"

#include <ust/navigation.h>
#include <ust/position.h>
#include <ust/renderer.h>

#include <future>

#include <netinet/in.h>
#include <unistd.h>

using namespace test;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Pair;
using testing::StartsWith;

namespace {

class ScriptCommands : public ReaderFixture {
protected:
    struct Exchange {
        Texts command;
        Texts replies;
        bool result = true;
    };

    static void expect(std::initializer_list<Exchange> exchanges) {
        for (const auto& [command, replies, result] : exchanges) {
            const CommandResult actual = runCommand(command);
            EXPECT_EQ(actual.replies, replies) << testing::PrintToString(command);
            EXPECT_EQ(actual.result, result) << testing::PrintToString(command);
        }
    }

    PageHost host;
};

TEST_F(ScriptCommands, AnswerWithoutABook) {
    expect({
        {{}, {}, false},
        {{"Eval"}, {}, false},
        {{"ust_meta_free", "x"}, {"This function does not accept any arguments"}, false},
        {{"ust_zip_fileName", "1"}, {"Wrong number of arguments. Expected: 2, got: 1"}, false},
        {{"ust_stream_loadFileStream", "/no/such/file"}, {"4294967295"}},
        {{"ust_stream_copyTo", "-1", "-1"}, {"false"}},
        {{"ust_reader_load", "/no/such.kind", ""}, {"false"}},
        {{"ust_reader_load_errors_getLatest"}, {"Err_UndefinedContentType"}},
        {{"navigateNext"}, {"false"}},
        {{"navigateId", "a"}, {"false"}, false},
        {{"updateHighlight"}, {"false"}},
        {{"play"}, {""}},
        {{"renderArea"}, {}},
    });
}

TEST_F(ScriptCommands, NameTheLoadErrorsOfALockedOrDamagedBookForWhatTheyMean) {
    const std::string zipped = Epub{.chapters = {"<p>Text</p>"}}.files().zipped();
    const std::string locked = folder.write("locked.epub", encipheredZip(Epub{.chapters = {"<p>Text</p>"}}.files()));
    const std::string damaged = folder.write("damaged.epub", zipped.substr(0, zipped.size() / 2));
    expect({
        {{"ust_reader_load", locked, ""}, {"false"}},
        {{"ust_reader_load_errors_getLatest"}, {"Err_Locked"}},
        {{"ust_reader_load", damaged, ""}, {"false"}},
        {{"ust_reader_load_errors_getLatest"}, {"Err_Damaged"}},
    });
}

TEST_F(ScriptCommands, ReadAndWriteEveryKindOfValue) {
    const CommaLocale locale;
    ASSERT_TRUE(load("a.zip", talkingBook(3).daisy202().zipped()));
    expect({
        {{"ust_reader_meta_getBookType"}, {"bookType_textAndAudio"}},
        {{"ust_reader_meta_getDublinCoreMetaData", "DC_Title"}, {"A Talking Book"}},
        {{"ust_reader_meta_getDublinCoreMetaData", "DC_title"}, {""}},
        {{"ust_reader_headings_getText", " 1x"}, {"Phrase 4"}},
        {{"ust_reader_headings_getText", "4294967297"}, {"Phrase 4"}},
        {{"ust_reader_headings_getText", "0x1"}, {"Phrase 1"}},
        {{"ust_reader_headings_getText", "-1"}, {""}},
        {{"ust_reader_headings_getMetaCount", "cnt_audio", "1"}, {"3"}},
        {{"ust_reader_playback_setAudioSpeed", " +0x2"}, {"true"}},
        {{"ust_reader_playback_getAudioSpeed"}, {"2.000000000000000000"}},
        {{"ust_reader_playback_setAudioSpeed", "0.15e1"}, {"true"}},
        {{"ust_reader_playback_getAudioSpeed"}, {"1.500000000000000000"}},
        {{"ust_reader_navigation_setMode", "nav_HeadingLevel1"}, {"true"}},
        {{"ust_reader_navigation_getMode"}, {"nav_HeadingLevel1"}},
        {{"getCurrentMode"}, {"12"}},
        {{"navigateNextMode"}, {"true"}},
        {{"navigateNext"}, {"true"}},
        {{"getCurrPos"}, {"4"}},
        {{"stop"}, {"0"}},
        {{"ust_reader_free_document"}, {""}},
    });
}

TEST_F(ScriptCommands, ForwardWhatTheHostHandles) {
    expect({
        {{"ust_bookmark"}, {}, false},
        {{"ust_navigationLink", "ignored"}, {"true"}},
        {{"ttsSpeak", "word"}, {"true"}},
        {{"ust_ebrailleLink", "guid"}, {"true"}},
        {{"eval", "function", "argument"}, {}},
    });
    EXPECT_THAT(host.events(), ElementsAre(Pair(4, ""), Pair(5, "word"), Pair(6, "guid")));

    ust::JSCommandTable table;
    ust::addRenderSettingCommands(table);
    const char* texts[] = {"ust_setZoom", "2"};
    table.at("ust_setZoom")({texts, [](const char*) {}});
    EXPECT_THAT(host.takeCalls(), ElementsAre(Texts{"function", "argument"}, Texts{"ust_setZoom_internal", "2"}));
}

TEST_F(ScriptCommands, OnlyThePagesOwnAreOpenToTheWebView) {
    for (const auto& [name, command] : ust::jsCommands()) {
        const bool isStep = name.ends_with("OfMode");
        if (name == "eval" || name.starts_with("ust_stream") || (name.starts_with("ust_reader") && !isStep)) {
            EXPECT_FALSE(ust_reader_js_isPageCommand(name.c_str())) << name;
        }
    }
}

TEST_F(ScriptCommands, NavigateIdFindsAPlaceByAnyOfItsNames) {
    ASSERT_TRUE(load(Epub{.chapters = {"<p id='a'>First</p>", "<p id='b'>Åäö åäö third fourth</p>"}}));
    host.layOut();
    const std::pair<Texts, const char*> cases[] = {
        {{"navigateId", "b", "ch2.xhtml"}, "Åäö"},
        {{"navigateId", "b", "ch2.xhtml", "paragraphOffset#8"}, "third"},
        {{"navigateId", "b", "ch2.xhtml", "paragraphOffset#6"}, "åäö"},
        {{"navigateId", "b", "ch2.xhtml", "paragraphOffset#"}, "Åäö"},
        {{"navigateId", "a", "unknown.xhtml"}, "First"},
        {{"navigateId", "b"}, "Åäö"},
    };
    for (const auto& [command, word] : cases) {
        expect({{command, {"true"}}});
        EXPECT_STREQ(ust_reader_currenttext_getWord(), word) << testing::PrintToString(command);
    }
    expect({{{"navigateId", "unknown"}, {"false"}, false}, {{"navigateId", "a", "", "", ""}, {"false"}, false}});

    // The one file of a DAISY 3 book is spread over its sections.
    ASSERT_TRUE(load("a.zip", talkingBook(3).daisy3().zipped()));
    expect({{{"navigateId", "p5", "text.xml", ""}, {"true"}}, {{"getCurrPos"}, {"4"}}});
}

class PageServer : public ScriptCommands {
protected:
    PageServer() : port(freePort()), server(std::async(std::launch::async, ust::runPageServer, port)) {
        curl("/", "--retry 60 --retry-delay 1 --retry-connrefused");
    }

    ~PageServer() override {
        ust::stopPageServer();
        EXPECT_TRUE(server.get());
    }

    static int freePort() {
        sockaddr_in address{.sin_family = AF_INET};
        socklen_t size = sizeof address;
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), size), 0);
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
        close(probe);
        return ntohs(address.sin_port);
    }

    std::string curl(const std::string& path, const std::string& options = {}) {
        const std::string command = "curl -si --noproxy '*' -m 60 " + options +
                                    " 'http://127.0.0.1:" + std::to_string(port) + path + "' >" +
                                    (folder / "response").string();
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return readFile(folder / "response");
    }

    int port;
    std::future<bool> server;
};

TEST_F(PageServer, LetsABrowserDriveTheEngine) {
    std::string path = folder.write("a.txt", "Served words").string();
    std::ranges::replace(path, '/', '?');
    EXPECT_THAT(curl("/no-redir/ust_reader_load_textUtf8/" + path + "/"),
                AllOf(StartsWith("HTTP/1.0 200 OK\n"), EndsWith("Content-length: 4\n\ntrue")));
    EXPECT_THAT(curl("/ust_reader_textSettings_setLayout/layout_Automatic/true//"),
                StartsWith("HTTP/1.0 302 Found\nLocation: http://localhost:" + std::to_string(port) + "/\n"));
    EXPECT_NE(curl("/").find("Served words"), std::string::npos);
    EXPECT_THAT(curl("/no-redir/updateHighlight/"), EndsWith("Content-length: 0\n\n"));
    EXPECT_THAT(curl("/unknown/"), StartsWith("HTTP/1.0 500"));
    EXPECT_FALSE(ust::runPageServer(port));
}

TEST_F(PageServer, RefusesOtherSites) {
    for (const char* header : {"Host: example.org", "Host: localhost.example.org", "Origin: http://example.org",
                               "Origin: null", "Referer: http://localhost:1/", "Sec-Fetch-Site: cross-site"})
        EXPECT_THAT(curl("/ttsSpeak/text/", "-H '" + std::string(header) + "'"), StartsWith("HTTP/1.0 403")) << header;
    EXPECT_THAT(host.events(), testing::IsEmpty());
    EXPECT_THAT(curl("/ttsSpeak/text/", "-e http://localhost:" + std::to_string(port) + "/"),
                StartsWith("HTTP/1.0 302"));
}

} // namespace
