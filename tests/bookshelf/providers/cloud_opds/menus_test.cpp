#include "bookshelf/providers/support/sample_providers.h"
#include "core/http.h"
#include "core/network_manager.h"

namespace {

using namespace bs::dll;
using test::HttpReply;
using test::HttpRequest;
using test::itemsOf;
using test::valueOf;
using testing::ElementsAre;

/// The names of a menu's entries, in order.
std::vector<std::string> namesOf(const Category& menu) {
    std::vector<std::string> names;
    for (const Category* entry : itemsOf(menu.children))
        names.emplace_back(entry->name);
    return names;
}

const Category& entryNamed(const Category& menu, const std::string& name) {
    for (const Category* entry : itemsOf(menu.children)) {
        if (entry->name == name)
            return *entry;
    }
    throw std::out_of_range("no entry " + name);
}

class Menus : public test::SampleProviders {
protected:
    Menus() {
        bs_setDeploymentValue("l2l_site_url", server.url().c_str());
        bs_setDeploymentValue("opds_reachability_url", server.url("/public").c_str());
        serve("GET", "/public", "");
        // The catalogue's own feed, which a sign-in asks for.
        serve("GET", "/", R"({"publications": []})");
        start("cloud_opds");
    }

    /// The service answers with the reader's list, which may be empty.
    void signIn(const std::string& providerId, const std::string& path, const std::string& welcome) {
        server.on("GET", path, HttpReply{welcome});
        ASSERT_TRUE(host.login(providerId, "**SET_TOKEN**", "token"));
    }

    std::string lastQuery(const std::string& path) { return server.requests(path).back().parameter("q"); }
};

TEST_F(Menus, GoogleDriveLeadsThroughFoldersToTheirFilesAndBack) {
    constexpr char folders[] = "and mimeType = 'application/vnd.google-apps.folder'";
    constexpr char files[] = "and mimeType != 'application/vnd.google-apps.folder' and trashed=false";
    signIn("drive", "/files", R"({"kind": "drive#fileList", "files": []})");
    serve("GET", "/files",
          R"({"files": [{"id": "F1", "name": "Reports", "mimeType": "application/vnd.google-apps.folder"},
                                        {"id": "b", "name": "A.epub", "mimeType": "application/epub"}]})");

    const Category& root = *host.categories("drive", "default");
    EXPECT_EQ(lastQuery("/files"), std::string(R"(parents in "root")") + folders);
    EXPECT_EQ(namesOf(root), (std::vector<std::string>{"Reports", "Shared with me", "View files"}));
    EXPECT_EQ(valueOf(root.renderInfo, "dynamic_menu"), "");
    EXPECT_EQ(valueOf(entryNamed(root, "Reports").renderInfo, "dynamic_menu_id"), "F1¤Reports");
    EXPECT_STREQ(entryNamed(root, "View files").filter, "cat_filesroot");

    const Category& reports = *host.categories("drive", "F1¤Reports");
    EXPECT_EQ(lastQuery("/files"), std::string(R"(parents in "F1")") + folders);
    EXPECT_STREQ(reports.name, "Reports");
    EXPECT_STREQ(reports.filter, "root");
    EXPECT_EQ(valueOf(reports.renderInfo, "dynamic_menu_back"), "back");
    EXPECT_EQ(namesOf(reports), (std::vector<std::string>{"Reports", "View files"}));

    const char* reportFiles = entryNamed(reports, "View files").filter;
    EXPECT_STREQ(reportFiles, "cat_filesF1¤Reports");
    ASSERT_EQ(itemsOf(host.search("drive", "", reportFiles)->books).size(), 1);
    EXPECT_EQ(lastQuery("/files"), std::string(R"(parents in "F1" )") + files);
    // From the files, the way back leads to the folder's menu, and from there to the root's.
    EXPECT_STREQ(host.categories("drive", "back")->name, "Reports");
    EXPECT_EQ(namesOf(*host.categories("drive", "back")).size(), 3);

    const std::string sharedId = valueOf(entryNamed(root, "Shared with me").renderInfo, "dynamic_menu_id");
    const Category& shared = *host.categories("drive", sharedId.c_str());
    EXPECT_EQ(lastQuery("/files"), std::string("not 'me' in owners ") + folders);
    EXPECT_STREQ(shared.name, "Shared with me");
    host.search("drive", "", entryNamed(shared, "View files").filter);
    EXPECT_EQ(lastQuery("/files"), std::string("not 'me' in owners ") + files);
}

// A menu, or a sign-in, whose answer passes its bounds is told as a search is: the reader hears why.
TEST_F(Menus, AMenuOrASignInPastItsBoundsSaysWhy) {
    signIn("drive", "/files", R"({"kind": "drive#fileList", "files": []})");
    bs::NetworkManager::dripWindowMs = 400;
    server.on("GET", "/packed", HttpReply::packedBomb(16 << 20, 256));
    server.on("GET", "/drip", HttpReply{.drip = std::chrono::milliseconds(20), .withoutLength = true});
    const std::pair<const char*, const char*> stops[] = {{"/packed", bs::answerTooLarge},
                                                         {"/drip", bs::libraryStoppedAnswering}};
    for (const auto& [path, told] : stops) {
        server.on("GET", "/files", HttpReply::redirect(path));
        std::string failure = "unset";
        EXPECT_EQ(host.categories("drive", "default", &failure), nullptr) << path;
        EXPECT_EQ(failure, told) << path;
    }
    for (const auto& [path, told] : stops) {
        server.on("GET", "/files", HttpReply::redirect(path));
        EXPECT_FALSE(host.login("drive", "**SET_TOKEN**", "token")) << path;
        const test::TestHost::Shown refusal = host.shown().back();
        EXPECT_EQ(refusal.kind, Message_FailedLogin);
        EXPECT_EQ(refusal.text, told) << path;
        EXPECT_THAT(refusal.paramNames, ElementsAre("2")) << "an outage, which keeps the token";
    }
    bs::NetworkManager::restoreTransferLimits();

    // A menu that comes says nothing of a failure.
    signIn("drive", "/files", R"({"files": []})");
    std::string failure = "unset";
    EXPECT_NE(host.categories("drive", "default", &failure), nullptr);
    EXPECT_EQ(failure, "");
}

TEST_F(Menus, L2LLevelsLeadBackUpAndOfferTheirBooksAndSearches) {
    const std::string script = "/api/api_actions.php";
    const std::map<std::string, std::string> levels = {
        {"-1",
         R"json({"categories": [{"id": "13", "level": 1, "label": "Hidden"}, {"id": "5", "level": 1, "label": "Maths"}]})json"},
        {"5", R"json({"breadcrumbs": [{"id": "5", "level": 1}],
                  "categories": [{"id": "9", "level": 2, "label": "Algebra"}]})json"},
        {"9", R"json({"breadcrumbs": [{"id": "5", "level": 1}, {"id": "9", "level": 2}],
                  "categories": [{"id": "12", "level": 3, "label": "Groups"}]})json"},
        {"12", R"json({"breadcrumbs": [{"id": "5", "level": 1}, {"id": "9", "level": 2}, {"id": "12", "level": 3}],
                   "results": [{"recordtitle": "Sums - Book (Epub)", "usi": "u1"},
                               {"recordtitle": "Sums - Braille zip", "usi": "u2"},
                               {"recordtitle": "More by Ann", "searchtype": "author", "searchterm": "ann"}]})json"},
        {"20",
         R"json({"breadcrumbs": [{"id": "20", "level": 1}], "results": [{"recordtitle": "Only - PDF", "usi": "u3"}]})json"}};
    server.on("POST", script, [=](const HttpRequest& request) {
        if (request.field("action") == "do_login")
            return HttpReply{R"({"PHPSESSID": "session"})"};
        return HttpReply{R"({"browse_categories": )" + levels.at(request.field("parent_id")) + "}"};
    });
    ASSERT_TRUE(host.login("l2l", "ann", "secret"));
    const auto backOf = [](const Category& menu) { return valueOf(menu.renderInfo, "dynamic_menu_back"); };
    const auto menuIdOf = [](const Category& entry) { return valueOf(entry.renderInfo, "dynamic_menu_id"); };

    const Category& top = *host.categories("l2l", "Default");
    EXPECT_EQ(namesOf(top), (std::vector<std::string>{"Search", "Maths"}));
    EXPECT_EQ(valueOf(top.children->renderInfo, "search_result_type"), "B");
    EXPECT_EQ(backOf(top), "");
    EXPECT_EQ(backOf(*host.categories("l2l", menuIdOf(entryNamed(top, "Maths")).c_str())), "");

    const Category& algebra = *host.categories("l2l", R"({ "id": 9, "level": 2 })");
    EXPECT_EQ(server.requests(script).back().field("level"), "2");
    EXPECT_EQ(backOf(algebra), R"({ "id": -1, "level": 1 })");
    EXPECT_EQ(menuIdOf(entryNamed(algebra, "Groups")), R"({ "id": 12, "level": 3 })");

    const Category& groups = *host.categories("l2l", R"({ "id": 12, "level": 3 })");
    EXPECT_EQ(backOf(groups), R"({ "id": 9, "level": 2 })");
    EXPECT_EQ(namesOf(groups), (std::vector<std::string>{"Search", "Books", "More by Ann"}));
    const Category& books = entryNamed(groups, "Books");
    EXPECT_EQ(valueOf(books.renderInfo, "dynamic_menu_browse"), "1");
    const std::string booksFilter = books.filter;
    const auto listed = itemsOf(host.search("l2l", "", booksFilter.c_str())->books);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_STREQ(listed[0]->title, "Sums - Book (Epub)");
    EXPECT_STREQ(listed[0]->locations->mimetype, "application/epub+zip");

    // A search entry first shows the node that runs it; nothing is asked of the service for that.
    const std::size_t asked = server.requests(script).size();
    const Category& byAnn = *host.categories("l2l", menuIdOf(entryNamed(groups, "More by Ann")).c_str());
    EXPECT_EQ(server.requests(script).size(), asked);
    EXPECT_STREQ(byAnn.filter, "ann");
    EXPECT_EQ(valueOf(byAnn.renderInfo, "dynamic_menu_browse"), "1");
    EXPECT_EQ(backOf(byAnn), R"({ "id": 12, "level": 3 })");

    // A level of books alone is its own "Books" node, with the search before them.
    const Category& only = *host.categories("l2l", R"({ "id": 20, "level": 1 })");
    EXPECT_STREQ(only.name, "Books");
    EXPECT_EQ(namesOf(only), (std::vector<std::string>{"Search"}));
    EXPECT_NE(only.filter, booksFilter);
}

TEST_F(Menus, OpdsNavigationBecomesBookLists) {
    serve(
        "GET", "/nav",
        R"({"groups": [{"links": [{"title": "New", "href": "x", "properties": {"href": "https://library.example/new?a=1"}},
                                                    {"title": "Bare", "href": "y"}]},
                                         {"publications": []}]})");
    serve("GET", "/new", R"({"publications": []})");
    ASSERT_TRUE(host.login("opds2", "**SET_TOKEN**", "token"));

    const Category& root = *host.categories("opds2", "/nav");
    EXPECT_EQ(server.requests("/nav").at(0).header("Authorization"), "Bearer token");
    EXPECT_EQ(namesOf(root), (std::vector<std::string>{"New", "Bare"}));
    EXPECT_STREQ(entryNamed(root, "Bare").filter, "Z");
    const Category& fresh = entryNamed(root, "New");
    EXPECT_EQ(valueOf(fresh.renderInfo, "type"), "browse_search_result");
    EXPECT_EQ(valueOf(fresh.renderInfo, "search_result_type"), "B");

    host.search("opds2", "a b", fresh.filter);
    EXPECT_EQ(server.requests("/new").at(0).query, "a=1&page=0&size=10&q=a%20b");

    // A menu that the catalogue did not give has no record, which the host tells from an empty menu.
    for (const HttpReply& unanswered :
         {HttpReply{"not a feed"}, HttpReply{R"({"status": "maintenance"})"}, HttpReply::withStatus(503),
          HttpReply{.body = "{\"groups\": [", .cutAfter = 5}}) {
        server.on("GET", "/nav", unanswered);
        EXPECT_EQ(host.categories("opds2", "/nav"), nullptr) << unanswered.body;
    }
}

TEST_F(Menus, EoleNavigationBecomesSearchResults) {
    serve("GET", "/device/code", R"({"access": "TRUE", "data": {"device_code": "D", "user_code": "U"}})");
    serve("GET", "/device/verify", R"({"auth_uri": "x"})");
    serve("POST", "/device/oauth", R"({"access": "TRUE"})");
    serve("GET", "/device/token", R"({"access": "TRUE", "token_access": "granted"})");
    serve("GET", "/nav", R"({"navigation": [{"title": "Novels", "href": "https://library.example/novels?l=fr"}]})");
    ASSERT_TRUE(host.login("eole", "ann", "secret"));

    const Category& novels = *host.categories("eole", "/nav")->children;
    EXPECT_EQ(server.requests("/nav").at(0).header("Authorization"), "Bearer granted");
    EXPECT_STREQ(novels.name, "Novels");
    EXPECT_EQ(novels.filter, "Z" + server.url("/novels") + "?l=fr");
    EXPECT_EQ(valueOf(novels.renderInfo, "type"), "search_result");
    EXPECT_EQ(valueOf(novels.renderInfo, "search_result_type"), "B");
    serve("GET", "/novels", R"({"publications": []})");
    host.search("eole", "", novels.filter);
    EXPECT_EQ(server.requests("/novels").at(0).query, "l=fr&page=1&size=10");
}

TEST_F(Menus, EducationClassesBecomeBookLists) {
    signIn("education", "/education/me/classes/", R"({"value": []})");
    serve(
        "GET", "/education/me/classes/",
        R"({"value": [{"id": "c1", "displayName": "Biology", "description": "7B"}, {"id": "c2", "displayName": "Art"}]})");
    const Category& classes = *host.categories("education", "anything");
    EXPECT_EQ(namesOf(classes), (std::vector<std::string>{"Biology - 7B", "Art - "}));
    EXPECT_STREQ(classes.children->filter, "c1");
    EXPECT_EQ(valueOf(classes.children->renderInfo, "search_result_type"), "B");
}

TEST_F(Menus, KioskNewspapersBecomeMagazineLists) {
    server.on("GET", "/", [](const HttpRequest& request) {
        return HttpReply{request.query.starts_with("c=au")
                             ? "<r><status>0</status></r>"
                             : R"(<r><epaper code="X" name="Daily"/><epaper name="No code"/>
                                                                <epaper code="Y" name="Weekly"/></r>)"};
    });
    ASSERT_TRUE(host.login("kiosk", "ann", "abc"));
    const Category& papers = *host.categories("kiosk", "default");
    EXPECT_STREQ(papers.name, "Daily");
    EXPECT_EQ(namesOf(papers), (std::vector<std::string>{"Daily", "Weekly"}));
    EXPECT_STREQ(papers.children->next->filter, "cat_Y");
    EXPECT_EQ(valueOf(papers.children->renderInfo, "search_result_type"), "M");
    EXPECT_EQ(host.magazines("kiosk", "cat_Y").size(), 2);
}

} // namespace
