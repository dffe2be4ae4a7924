#include "sample_books.h"

#include "document/conductor.h"

#include <ust/bookmarks.h>
#include <ust/navigation.h>
#include <ust/position.h>
#include <ust/renderer.h>

#include <atomic>

using namespace test;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;

namespace {

class Renderer : public ReaderFixture {
protected:
    std::string pageWith(const char* pageTemplate, int layout = layout_Automatic) {
        host.layOut(layout, false, pageTemplate);
        return fetchResource(host.loads().back());
    }

    PageHost host;
};

TEST_F(Renderer, RefusesWithoutABook) {
    EXPECT_FALSE(ust_reader_textSettings_setLayout(layout_Automatic, false, ""));
    EXPECT_FALSE(ust_reader_textSettings_setLayoutOption(layoutOption_TextSize, "1"));
    EXPECT_THROW(fetchResource("unknown"), std::runtime_error);
    EXPECT_STREQ(ust_reader_renderer_getUri("unknown"), "");
}

TEST_F(Renderer, PutsTheHostsSectionsInTheirPlaces) {
    ASSERT_TRUE(load("a.txt", "Text"));
    const std::string page =
        pageWith("dropped[HTMLStart]<start>[Javascript]a[0][CSS]b[Javascript]c[HTMLHeader]<h>[JavascriptCommon]own"
                 "[HTMLBodyBeforeContent]<before>[HTMLBodyAfterContent]<more>[HTMLBodyAfterContentLastDocument][HTMLE");
    EXPECT_THAT(page, AllOf(StartsWith("<start><!-- common -->\n<script>\nown\n</script>\n<!-- jquery -->"),
                            HasSubstr("<!-- CUSTOM JS -->\n<script>a[0]</script><!-- CUSTOM CSS -->\n<style>b</style>"
                                      "<!-- CUSTOM JS -->\n<script>c</script><!-- CUSTOM HEADER -->\n<h></head><body>"
                                      R"(<div class="ust_page" role="group"><before>)"),
                            EndsWith("End of Book</span></div>\n[HTMLE</div></body></html>")));
    EXPECT_FALSE(page.find("function highlightId") != page.npos || page.find("<more>") != page.npos);
    EXPECT_TRUE(pageWith(nullptr) == page);
    EXPECT_EQ(pageWith("[CSSVars]x").find("$.reader.wordTextColor = \""), page.npos);
}

TEST_F(Renderer, ServesOtherResourcesAsTheyAre) {
    ASSERT_TRUE(load("a.epub", illustratedEpub("<p>Text</p>").zipped()));
    EXPECT_EQ(pageWith("", layout_Original), xhtmlOf("<p>Text</p>"));
    EXPECT_EQ(fetchResource(ust::Conductor::instance().document()->manifest.findById("picture")->guid), samplePng());
}

TEST_F(Renderer, SendsOptionsUnescapedAndForgetsThemWithTheBook) {
    ASSERT_TRUE(load("a.txt", "Text"));
    host.layOut();
    host.takeCalls();
    for (const int key : {int(layoutOption_HeadingText), int(layoutOption_MissingAltText), 40})
        EXPECT_TRUE(ust_reader_textSettings_setLayoutOption(key, "a\"b\\"));
    ust_reader_textSettings_setLayoutOption(layoutOption_TextSize, "200");
    ust_reader_textSettings_refresh();
    const Texts resize{"ust_setTextSize_internal", "200"};
    EXPECT_THAT(host.takeCalls(), ElementsAre(Texts{"ust_setHeadingText_internal", "a\"b\\"}, resize, resize));

    ASSERT_TRUE(load("a.txt", "Text"));
    EXPECT_NE(pageWith("").find("font-size: 130%;"), std::string::npos);
}

TEST_F(Renderer, HighlightsWordsOfTextAndPhrasesOfNarration) {
    ASSERT_TRUE(load("a.txt", "One two three"));
    host.layOut();
    host.takeCalls();
    ust_reader_navigation_nextOfMode(nav_Word);
    EXPECT_THAT(host.takeCalls(), ElementsAre(Texts{"highlightId", ust_reader_position_getSentenceId()},
                                              Texts{"highlightId_fragment", ust_reader_position_getFragmentId()}));
    ust_reader_textSettings_setRendererEnabled(false);
    ust_reader_navigation_nextOfMode(nav_Word);
    EXPECT_THAT(host.takeCalls(), IsEmpty());
    EXPECT_THAT(host.loads(), SizeIs(1));

    ASSERT_TRUE(load("a.zip", talkingBook(3).daisy202().zipped()));
    host.layOut();
    ust_reader_navigation_nextOfMode(nav_EngineDefault);
    ust_reader_bookmark_add(7);
    host.takeCalls();
    runCommand({"ust_documentReady"});
    runCommand({"updateHighlight"});
    EXPECT_THAT(host.takeCalls(), ElementsAre(Texts{"showBookmark", "", "true", "0"},
                                              Texts{"showBookmark", "p2", "false", "7"}, Texts{"highlightId", "p2"}));
}

TEST_F(Renderer, MovesTheScreenReadersFocus) {
    ASSERT_TRUE(load("a.txt", "Text"));
    EXPECT_TRUE(ust_reader_renderer_focusScreenReader(false));
    EXPECT_FALSE(ust_reader_renderer_focusScreenReader(true));
    ASSERT_TRUE(load("a.zip", talkingBook(1).daisy202().zipped()));
    EXPECT_TRUE(ust_reader_renderer_focusScreenReader(false));
    EXPECT_THAT(host.takeCalls(), ElementsAre(Texts{"focusCurrentElementForScreenReader"}, Texts{"moveVoiceOverFocus"},
                                              Texts{"focusChapterForScreenReader"}));
}

/// Fetches each page from within the callback, as the application does.
struct FetchingHost : PageHost {
    void onLoad(const std::string& guid) override { fetched += fetchResource(guid).ends_with("</html>"); }
    std::atomic<std::size_t> fetched = 0;
};

class RendererThreads : public ReaderFixture {};

TEST_F(RendererThreads, LayoutCanChangeWhileAnotherThreadTurnsPages) {
    FetchingHost host;
    ASSERT_TRUE(load(Epub{.chapters = {"<p>One</p>", "<p>Two</p>"}}));
    host.layOut();
    const auto engine = ust::Conductor::instance().engine();
    std::thread reading([&] {
        for (int turn = 0; turn < 50; ++turn)
            turn % 2 ? engine->moveToStart() : engine->moveToEnd();
    });
    for (int change = 0; change < 20; ++change)
        host.layOut(layout_Automatic, change % 2);
    reading.join();
    EXPECT_EQ(host.fetched, host.loads().size());
}

} // namespace
