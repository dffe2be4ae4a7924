#include "app/support/keyboard_reader.h"

#include <thread>

namespace {

using namespace test;
using DynamicMenus = KeyboardReaderTest;

TEST_F(DynamicMenus, AMenuThatComesLateShowsInNoOtherLibrary) {
    const auto northGate = std::make_shared<Gate>();
    const auto southGate = std::make_shared<Gate>();
    for (const auto& [name, gate] : {std::pair{"North", northGate}, {"South", southGate}}) {
        const std::string id = name;
        addLibrary({.name = id + " Library",
                    .implementationId = "contentmeta2/base",
                    .url = server.url("/"),
                    .rootCategory = categoryJson(
                        "", "", {{"providerIdentifier", id}, {"dynamic_menu", "1"}, {"dynamic_menu_id", "top"}})});
        HttpReply menu{R"({"name":")" + id + R"(","sub":[{"name":")" + id + R"( shelf","filter":"f"}]})"};
        menu.gate = gate;
        server.on("GET", "/" + id + "/categories/top", menu);
    }
    start();
    const auto asked = [&](const std::string& path) {
        return eventually([&] { return !server.requests(path).empty(); });
    };
    chooseFromSideMenu("North Library");
    ASSERT_TRUE(asked("/North/categories/top"));
    chooseFromSideMenu("South Library");
    ASSERT_TRUE(asked("/South/categories/top"));

    // North's answer comes first, while South's is awaited. Nothing shows that it has come, so it is given time.
    northGate->open();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    southGate->open();
    see("South shelf");
    EXPECT_FALSE(isShowing("North shelf"));
}

// South's menu is slow to come. North's first asks for words, and the menu they lead to comes while South's is awaited.
TEST_F(DynamicMenus, AMenuThatAsksIsShownWhileAnotherIsAwaitedAndAfterwards) {
    const auto southGate = std::make_shared<Gate>();
    const auto northGate = std::make_shared<Gate>();
    for (const std::string id : {"North", "South"}) {
        addLibrary({.name = id + " Library",
                    .implementationId = "contentmeta2/base",
                    .url = server.url("/"),
                    .rootCategory = categoryJson(
                        "", "", {{"providerIdentifier", id}, {"dynamic_menu", "1"}, {"dynamic_menu_id", "top"}})});
    }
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

    chooseFromSideMenu("South Library");
    ASSERT_TRUE(eventually([&] { return !server.requests("/South/categories/top").empty(); }));
    chooseFromSideMenu("North Library");
    see("Words");
    enter("owls");
    ASSERT_TRUE(eventually([&] { return !server.requests("/North/categories/words$owls").empty(); }));
    northGate->open();
    see("Owl shelf");
    southGate->open();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(isShowing("South shelf"));

    // The next menu that asks is answered too.
    chooseFromSideMenu("North Library");
    see("Words");
    enter("larks");
    see("Lark shelf");
}

} // namespace
