#include "app/support/keyboard_reader.h"

#include <gmock/gmock.h>

namespace {

using namespace test;
using testing::ElementsAre;
using testing::Field;

/// The library of shared documents, which comes with an account. Its reader belongs to groups, which an invite code
/// joins, and each group lists its documents.
class SharedGroups : public KeyboardReaderTest {
protected:
    SharedGroups() {
        addLibrary({"Town Library", "external/opds2", server.url(), "{}"});
        const std::string groups = categoryJson("Groups", "", {{"join_url", server.url("/groups/join")}});
        addLibrary({.name = "Shared Documents",
                    .implementationId = "contentmeta2/base",
                    .url = server.url("/share/"),
                    .rootCategory = categoryJson("", "", {{"providerIdentifier", "school"}}, {groups}),
                    .id = "09157710-551e-4476-bc72-51d037542a99"});
        signInToAccount("account-token");
        server.on("GET", "/share/school/categories/*", [this](const HttpRequest&) { return membership(); });
        server.on("GET", "/share/school/search", [](const HttpRequest& request) {
            return HttpReply{R"([{"title":"Notes of )" + request.parameter("filter") + R"(","author":"Teacher"}])"};
        });
        server.on("POST", "/groups/join", [this](const HttpRequest& request) { return join(request); });
        server.on("DELETE", "/groups/*", [this](const HttpRequest& request) { return leave(request); });
    }

    std::vector<std::string> tokensSent() const {
        std::vector<std::string> tokens;
        for (const HttpRequest& request : server.requests("/groups/*"))
            tokens.push_back(request.header("x-access-token"));
        return tokens;
    }

    std::atomic<bool> refusesToLetGo = false;

private:
    HttpReply membership() {
        const std::scoped_lock lock(mutex_);
        std::string groups;
        for (const std::string& name : groups_) {
            groups += std::string(groups.empty() ? "" : ",") + R"({"name":")" + name + R"(","filter":")" + name +
                      R"(","ri":[["leave_url",")" + server.url("/groups/" + name) + "\"]]}";
        }
        return {R"({"name":"Yours","sub":[)" + groups + "]}"};
    }

    HttpReply join(const HttpRequest& request) {
        if (request.body != R"({"inviteCode":"OWL-42"})")
            return HttpReply::withStatus(404);
        const std::scoped_lock lock(mutex_);
        groups_.push_back("Owls");
        return HttpReply::withStatus(201, R"([{"documentgroupname":"Owls"}])");
    }

    HttpReply leave(const HttpRequest& request) {
        if (refusesToLetGo)
            return HttpReply::withStatus(500);
        const std::scoped_lock lock(mutex_);
        std::erase(groups_, request.path.substr(request.path.rfind('/') + 1));
        return {};
    }

    std::mutex mutex_;
    std::vector<std::string> groups_;
};

TEST_F(SharedGroups, JoinsWithAnInviteCodeReadsTheGroupAndLeavesIt) {
    start();
    chooseFromSideMenu("Shared Documents");
    see("No groups yet");
    seeFocusOn("Join a Group");
    pressButton("Join a Group");
    seeFocusOn("Invite code");
    enter("OWL-1");
    acknowledge("Could not join the group");

    pressButton("Join a Group");
    enter("OWL-42");
    acknowledge("You are now a member of 'Owls'.");
    see("Choose a group");
    chooseRow("Owls");
    seeFocusOn("Notes of Owls");

    refusesToLetGo = true;
    pressButton("Leave this group");
    pressButton("Yes");
    acknowledge("The group could not be left");
    see("Notes of Owls");

    refusesToLetGo = false;
    pressButton("Leave this group");
    see("Its documents will no longer be offered to you");
    pressButton("Yes");
    see("No groups yet");
    seeNo("Owls");
    EXPECT_THAT(tokensSent(), ElementsAre("account-token", "account-token", "account-token", "account-token"));
    EXPECT_THAT(server.requests("/groups/*"),
                ElementsAre(Field(&HttpRequest::method, "POST"), Field(&HttpRequest::method, "POST"),
                            Field(&HttpRequest::method, "DELETE"), Field(&HttpRequest::method, "DELETE")));
}

} // namespace
