#include "app/support/gtk_main.h"
#include "app/support/running_app.h"
#include "platform/web_view.h"
#include "support/folders.h"

#include <gmock/gmock.h>
#include <gtkmm/dialog.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

namespace lq {
namespace {

using test::eventually;
using Texts = std::vector<std::string>;

class Page : public testing::Test {
protected:
    Page() {
        view.messageReceived.connect([this](const Texts& message) { messages.push_back(message); });
        window.add(view.widget());
        window.show_all();
    }
    ~Page() override { window.remove(); }

    std::string valueOf(const std::string& script) {
        std::optional<std::string> value;
        view.evaluate(script, [&](const std::string& text) { value = text; });
        EXPECT_TRUE(eventually([&] { return value.has_value(); })) << script;
        return value.value_or("");
    }

    const test::GtkMain gtk;
    const test::TempFolder folder;
    Gtk::Window window;
    WebView view{folder / "resources"};
    std::vector<Texts> messages;
};

TEST_F(Page, RunsScriptsInTheLatestPageWithTheirTextsIntact) {
    const std::string awkward = "\"');alert(1)//\\ \n\u2028é";
    view.load("<title>first</title>");
    view.load("<title>second</title>");
    EXPECT_EQ(valueOf("document.title + " + scriptString(awkward)), "second" + awkward);
}

TEST_F(Page, LoadsEachPageInAFreshProcessForAScreenReader) {
    // The process of each page that goes is ended, and no other.
    int ended = 0;
    const auto count = +[](WebKitWebView*, WebKitWebProcessTerminationReason reason, int* ended) {
        *ended += reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
    };
    g_signal_connect(view.widget().gobj(), "web-process-terminated", G_CALLBACK(count), &ended);
    view.setFreshProcessPerPage(true);
    view.load("<title>first</title><script>webkit.messageHandlers.engine.postMessage(['first'])</script>");
    ASSERT_TRUE(eventually([&] { return messages.size() == 1; }));
    for (const std::string title : {"second", "third"}) {
        view.load("<title>" + title +
                  "</title><script>webkit.messageHandlers.engine.postMessage([document.title])"
                  "</script>");
        EXPECT_EQ(valueOf("document.title"), title);
    }
    EXPECT_THAT(messages, testing::ElementsAre(Texts{"first"}, Texts{"second"}, Texts{"third"}));
    EXPECT_EQ(ended, 2);
    // Without a screen reader the process stays.
    view.setFreshProcessPerPage(false);
    view.load("<title>fourth</title>");
    EXPECT_EQ(valueOf("document.title"), "fourth");
    EXPECT_EQ(ended, 2);
}

TEST_F(Page, ShowsTheFirstPageInTheProcessStartedBeforeIt) {
    // The page comes while the empty page that starts the process still loads, and after it has loaded.
    for (const bool afterwards : {false, true}) {
        SCOPED_TRACE(afterwards ? "after the empty page" : "during the empty page");
        Gtk::Window own;
        WebView prepared{folder / "resources"};
        own.add(prepared.widget());
        own.show_all();
        std::vector<Texts> heard;
        prepared.messageReceived.connect([&](const Texts& message) { heard.push_back(message); });
        int loaded = 0;
        prepared.pageLoaded.connect([&] { ++loaded; });
        int ended = 0;
        const auto count = +[](WebKitWebView*, WebKitWebProcessTerminationReason, int* ended) { ++*ended; };
        g_signal_connect(prepared.widget().gobj(), "web-process-terminated", G_CALLBACK(count), &ended);
        prepared.setFreshProcessPerPage(true);
        auto* const web = WEBKIT_WEB_VIEW(prepared.widget().gobj());

        prepared.prepare();
        ASSERT_TRUE(webkit_web_view_is_loading(web));
        // Meant for no page, as before any page.
        prepared.evaluate("webkit.messageHandlers.engine.postMessage(['early'])");
        if (afterwards) {
            ASSERT_TRUE(eventually([&] { return !webkit_web_view_is_loading(web); }));
        }
        EXPECT_EQ(loaded, 0);
        prepared.load("<title>first</title><script>webkit.messageHandlers.engine.postMessage([document.title])"
                      "</script>");
        prepared.evaluate("webkit.messageHandlers.engine.postMessage(['after'])");
        ASSERT_TRUE(eventually([&] { return heard.size() == 2; }));
        EXPECT_THAT(heard, testing::ElementsAre(Texts{"first"}, Texts{"after"}));
        EXPECT_EQ(loaded, 1);
        // The page's process is the one started for it.
        EXPECT_EQ(ended, 0);
        // A page shown is never replaced by an empty one.
        prepared.prepare();
        EXPECT_FALSE(webkit_web_view_is_loading(web));
        own.remove();
    }
}

TEST_F(Page, PassesOnOnlyArraysOfTexts) {
    view.load("<script>for (const m of ['text', [], ['a', 1], {length: 1, 0: 'a'}, ['a', 'b']])"
              "webkit.messageHandlers.engine.postMessage(m);</script>");
    ASSERT_TRUE(eventually([&] { return !messages.empty(); }));
    EXPECT_THAT(messages, testing::ElementsAre(Texts{"a", "b"}));
}

TEST_F(Page, LoadsOnlyItsOwnResourcesAndNeverNavigatesAway) {
    folder.write("resources/own.js", "loaded.push('own')");
    const std::string outside = folder.write("outside.js", "loaded.push('outside')");
    view.load("<script>loaded = []; onsecuritypolicyviolation = e => { if (e.blockedURI.startsWith('http')) "
              "webkit.messageHandlers.engine.postMessage(['blocked']) }</script><script src='own.js'></script>"
              "<script src='..%2Foutside.js'></script><script src='file://" +
              outside + "'></script><img src='http://127.0.0.1:8123/x.png'>");
    EXPECT_TRUE(eventually([&] { return !messages.empty(); }));
    valueOf("location.href = 'own.js'; setTimeout(() => webkit.messageHandlers.engine.postMessage(['here']), 500); ''");
    EXPECT_TRUE(eventually([&] { return !messages.empty() && messages.back() == Texts{"here"}; }));
    EXPECT_EQ(valueOf("loaded.join()"), "own");
}

TEST_F(Page, HearsTheFirstKeyAfterADialogTookAKeyThatThePageLeft) {
    // The page is slow with the first key, so a dialog opens before that key is handed back to the window.
    view.load("<script>onkeydown = (event) => { webkit.messageHandlers.engine.postMessage([event.key]); "
              "for (const end = Date.now() + 500; event.key === 'a' && Date.now() < end;); }</script>");
    valueOf("''");
    view.widget().grab_focus();
    ASSERT_TRUE(eventually([&] { return window.is_active(); }));
    test::outputOf({"xdotool", "key", "a"});
    ASSERT_TRUE(eventually([&] { return !messages.empty(); }));
    {
        Gtk::Dialog dialog("Busy", window, true);
        dialog.show();
        ASSERT_TRUE(eventually([&] { return dialog.is_active(); }));
        eventually([] { return false; }, std::chrono::seconds(1));
    }
    ASSERT_TRUE(eventually([&] { return window.is_active(); }));
    test::outputOf({"xdotool", "key", "b"});
    EXPECT_TRUE(eventually([&] { return messages.back() == Texts{"b"}; }, std::chrono::seconds(5)));
    // Once each.
    eventually([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_THAT(messages, testing::ElementsAre(Texts{"a"}, Texts{"b"}));
}

TEST_F(Page, GivesTheKeysThatThePageRefusedAgainBeforeThoseHeldOrAtOnce) {
    view.load("<script>let refusing = true; onkeydown = (event) => { if (refusing) event.preventDefault(); "
              "webkit.messageHandlers.engine.postMessage([(refusing ? 'refused ' : '') + event.key]); }</script>");
    valueOf("''");
    view.widget().grab_focus();
    ASSERT_TRUE(eventually([&] { return window.is_active(); }));
    test::outputOf({"xdotool", "key", "a", "b"});
    ASSERT_TRUE(eventually([&] { return messages.size() == 2; }));
    valueOf("refusing = false; ''");
    view.holdKeys(std::chrono::seconds(10));
    test::outputOf({"xdotool", "key", "c"});
    eventually([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(messages.size(), 2U);
    // The last two keys given were refused: they come before the key held.
    view.giveKeysAgain(2);
    view.releaseKeys();
    EXPECT_TRUE(eventually([&] { return messages.size() == 5; }));
    valueOf("refusing = true; ''");
    test::outputOf({"xdotool", "key", "d"});
    ASSERT_TRUE(eventually([&] { return messages.size() == 6; }));
    valueOf("refusing = false; ''");
    view.giveKeysAgain(1);
    EXPECT_TRUE(eventually([&] { return messages.size() == 7; }));
    EXPECT_THAT(messages, testing::ElementsAre(Texts{"refused a"}, Texts{"refused b"}, Texts{"a"}, Texts{"b"},
                                               Texts{"c"}, Texts{"refused d"}, Texts{"d"}));
}

} // namespace
} // namespace lq
