#include "app/support/keyboard_reader.h"

#include <algorithm>
#include <thread>

namespace {

using namespace test;

class DynamicMenus : public KeyboardReaderTest {
protected:
    /// A library "<id> Library" whose menus come from the server at "/<id>/categories/", from "top" on.
    void addMenuLibrary(const std::string& id) {
        addLibrary({.name = id + " Library",
                    .implementationId = "contentmeta2/base",
                    .url = server.url("/"),
                    .rootCategory = categoryJson(
                        "", "", {{"providerIdentifier", id}, {"dynamic_menu", "1"}, {"dynamic_menu_id", "top"}})});
    }

    bool asked(const std::string& path) {
        return eventually([&] { return !server.requests(path).empty(); });
    }

    /// Opens South, whose menu is awaited, then North, and answers North's question with "owls" until North asks for
    /// the menu that it leads to.
    void askNorthWhileSouthIsAwaited(const std::string& northQuestion) {
        chooseFromSideMenu("South Library");
        ASSERT_TRUE(asked("/South/categories/top"));
        chooseFromSideMenu("North Library");
        see(northQuestion);
        enter("owls");
        ASSERT_TRUE(asked("/North/categories/words$owls"));
    }
};

TEST_F(DynamicMenus, AMenuThatComesLateShowsInNoOtherLibrary) {
    const auto northGate = std::make_shared<Gate>();
    const auto southGate = std::make_shared<Gate>();
    for (const auto& [name, gate] : {std::pair{"North", northGate}, {"South", southGate}}) {
        const std::string id = name;
        addMenuLibrary(id);
        HttpReply menu{R"({"name":")" + id + R"(","sub":[{"name":")" + id + R"( shelf","filter":"f"}]})"};
        menu.gate = gate;
        server.on("GET", "/" + id + "/categories/top", menu);
    }
    start();
    chooseFromSideMenu("North Library");
    ASSERT_TRUE(asked("/North/categories/top"));
    chooseFromSideMenu("South Library");
    ASSERT_TRUE(asked("/South/categories/top"));

    // North's answer comes first, while South's is awaited. Nothing shows that it has come, so it is given time.
    northGate->open();
    std::this_thread::sleep_for(slowed(std::chrono::seconds(2)));
    southGate->open();
    see("South shelf");
    EXPECT_FALSE(isShowing("North shelf"));
}

// South's menu is slow to come. North's first asks for words, and the menu they lead to comes while South's is awaited.
TEST_F(DynamicMenus, AMenuThatAsksIsShownWhileAnotherIsAwaitedAndAfterwards) {
    const auto southGate = std::make_shared<Gate>();
    const auto northGate = std::make_shared<Gate>();
    for (const std::string id : {"North", "South"})
        addMenuLibrary(id);
    HttpReply south{R"({"name":"South","sub":[{"name":"South shelf","filter":"s"}]})"};
    south.gate = southGate;
    server.on("GET", "/South/categories/top", south);
    server.on("GET", "/North/categories/top",
              HttpReply{R"({"name":"Find","filter":"find","ri":[["dynamic_input","1"],)"
                        R"(["contentprovider_id","North Library-id"]],"sub":[{"name":"Words","filter":"words"}]})"});
    HttpReply owls{R"({"name":"Owls","sub":[{"name":"Owl shelf","filter":"o"}]})"};
    owls.gate = northGate;
    server.on("GET", "/North/categories/words$owls", owls);
    server.on("GET", "/North/categories/words$larks",
              HttpReply{R"({"name":"Larks","sub":[{"name":"Lark shelf","filter":"l"}]})"});
    start();

    ASSERT_NO_FATAL_FAILURE(askNorthWhileSouthIsAwaited("Words"));
    northGate->open();
    see("Owl shelf");
    southGate->open();
    std::this_thread::sleep_for(slowed(std::chrono::seconds(2)));
    EXPECT_FALSE(isShowing("South shelf"));

    // The next menu that asks is answered too.
    chooseFromSideMenu("North Library");
    see("Words");
    enter("larks");
    see("Lark shelf");
}

// Both menus ask first, and every answer is slow: South's menu comes only once North's question has been answered.
TEST_F(DynamicMenus, EachQuestionAndMenuComesToTheLibraryThatAskedAndNoneForALibraryLeft) {
    const auto southGate = std::make_shared<Gate>();
    const auto owlsGate = std::make_shared<Gate>();
    const auto question = [](const std::string& id, const std::string& label) {
        return HttpReply{R"({"name":"Find","filter":"find","ri":[["dynamic_input","1"],)"
                         R"(["contentprovider_id",")" +
                         id + R"( Library-id"]],"sub":[{"name":")" + label + R"(","filter":"words"}]})"};
    };
    for (const std::string id : {"North", "South"}) {
        addMenuLibrary(id);
        for (const std::string bird : {"owls", "larks"}) {
            server.on(
                "GET", "/" + id + "/categories/words$" + bird,
                HttpReply{R"({"name":")" + bird + R"(","sub":[{"name":")" + id + " " + bird + R"(","filter":"b"}]})"});
        }
    }
    HttpReply south = question("South", "Southern birds");
    south.gate = southGate;
    server.on("GET", "/South/categories/top", south);
    server.on("GET", "/North/categories/top", question("North", "Northern birds"));
    HttpReply owls{R"({"name":"Owls","sub":[{"name":"North owls","filter":"o"}]})"};
    owls.gate = owlsGate;
    server.on("GET", "/North/categories/words$owls", owls);
    start();

    ASSERT_NO_FATAL_FAILURE(askNorthWhileSouthIsAwaited("Northern birds"));
    southGate->open();
    std::this_thread::sleep_for(slowed(std::chrono::seconds(2)));
    owlsGate->open();
    see("North owls");
    EXPECT_FALSE(isShowing("Southern birds"));
    EXPECT_FALSE(isShowing("South larks"));
    // Nothing is sent for the library that the reader left, not even its top menu.
    const std::vector<HttpRequest> sent = server.requests();
    EXPECT_EQ(
        std::ranges::count_if(sent, [](const HttpRequest& request) { return request.path.starts_with("/South"); }), 1);

    // A question that is answered, and then left before its menu comes, leads nowhere else either.
    const auto larksGate = std::make_shared<Gate>();
    HttpReply larks{R"({"name":"Larks","sub":[{"name":"South larks","filter":"l"}]})"};
    larks.gate = larksGate;
    server.on("GET", "/South/categories/words$larks", larks);
    server.on("GET", "/South/categories/top", question("South", "Southern birds"));
    chooseFromSideMenu("South Library");
    see("Southern birds");
    enter("larks");
    ASSERT_TRUE(asked("/South/categories/words$larks"));
    chooseFromSideMenu("North Library");
    see("Northern birds");
    larksGate->open();
    enter("owls");
    see("North owls");
    EXPECT_FALSE(isShowing("South larks"));
}

// A menu stopped by its bounds is told as a search is, by the one pace rule that lumenquill.conf sets.
TEST_F(DynamicMenus, AMenuThatPassesItsBoundsOrDripsSaysWhy) {
    configuration += "[network]\nslow_answer_seconds=0.5\n";
    addMenuLibrary("North");
    server.on("GET", "/North/categories/top", HttpReply::packedBomb(16 << 20, 256));
    start();
    chooseFromSideMenu("North Library");
    acknowledge("The library sent more than a catalogue holds");

    server.on("GET", "/North/categories/top", HttpReply{.drip = std::chrono::milliseconds(20), .withoutLength = true});
    const auto asked = std::chrono::steady_clock::now();
    chooseFromSideMenu("North Library");
    see("The library stopped answering");
    // Well before the 30 seconds of the library core's own window.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, slowed(std::chrono::seconds(15)));
    acknowledge("The library stopped answering");

    server.on("GET", "/North/categories/top", HttpReply::withStatus(500));
    chooseFromSideMenu("North Library");
    acknowledge("The library did not send this list");
}

// A feed that yields no category is no empty white list: it says so, and how to go on.
TEST_F(DynamicMenus, AMenuThatListsNothingSaysSo) {
    addMenuLibrary("North");
    server.on("GET", "/North/categories/top", HttpReply{R"({"name":"North","sub":[]})"});
    start();
    // A title whose name changes as it takes the focus is said once for the change and again with the focus.
    const EventNames renamed("object:property-change:accessible-name");
    chooseFromSideMenu("North Library");
    seeFocusOn("This library listed nothing");
    hearWithFocus("choose another library in the main menu");
    EXPECT_EQ(renamed.count("This library listed nothing"), 0);
}

} // namespace
