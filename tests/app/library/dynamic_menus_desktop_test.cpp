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

} // namespace
