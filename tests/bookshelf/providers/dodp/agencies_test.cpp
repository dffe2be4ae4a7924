#include "daisy_online_fixture.h"

namespace {

using namespace bs::ContentProvider;
using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const Settings prefetching = {{"prefetch-contentmeta", "true"}};

/// "name|filter|key=value,key=value", followed by each child in brackets.
std::string outlineOf(const Category& category) {
    QStringList pairs;
    for (const auto& [key, value] : category.renderInfo)
        pairs.append(key + '=' + value);
    std::string outline = (category.name + '|' + category.filter + '|' + pairs.join(',')).toStdString();
    for (const Category& child : category.children)
        outline += '[' + outlineOf(child) + ']';
    return outline;
}

class Agency : public DaisyOnlineTest {
protected:
    void SetUp() override {
        service.answers = {{"default=", soap::menu("top", "Main", {{"a", "Fiction"}, {"subscriptions", "Papers"}})},
                           {"top=a", soap::menu("sub", "Fiction", {{"b", "Crime"}})},
                           {"sub=b", soap::listReference("crime")},
                           {"find=", soap::form({{"title", "Title"}, {"author", "Author"}})},
                           {"help=", soap::notice("Welcome")}};
    }

    std::string menu(const QString& identifier) { return outlineOf(resultOf(provider->getCategories(identifier))); }

    std::unique_ptr<bs::FileDownload> downloadOf(const bs::Content::Issue& issue) {
        return std::unique_ptr<bs::FileDownload>(provider->getFileDownload({}, issue, issue.locations.at(0)));
    }
};

TEST_F(Agency, LkfAndIlabAskForOneItemMore) {
    for (const char* iid : {"external/dodp/lkf", "external/dodp/ilab"}) {
        start(iid);
        search("new", 2);
        EXPECT_EQ(service.calls().back(), "getContentList new 10 20") << iid;
    }
}

TEST_F(Agency, NlbAndIlabMarkTheBooksOfMergedLists) {
    service.addList("issued", 1);
    for (const char* iid : {"external/dodp/nlb", "external/dodp/ilab"}) {
        start(iid, prefetching);
        EXPECT_EQ(search("MERGE|issued").items.at(0).locations.at(0).url, "OnlineBookshelf") << iid;
        EXPECT_EQ(search("issued").items.at(0).locations.at(0).url, "") << iid;
        start(iid);
        EXPECT_THAT(search("merge|issued").items.at(0).locations, IsEmpty()) << iid;
    }
}

TEST_F(Agency, NlbDatesItsNewspapers) {
    start("external/dodp/nlb", prefetching);
    service.items["np240503"] = {.title = "Posten", .category = "NEWSPAPER", .meta = {{"expireDate", "soon"}}};
    service.lists["new"] = {"np240503"};
    const auto paper = search("new").items.at(0);
    EXPECT_EQ(paper.title, "Posten - 240503");
    EXPECT_EQ(paper.metaValue("Expires"), "soon");
    EXPECT_EQ(describe("np240503").metaValue("content-identifier"), "np240503");
}

TEST_F(Agency, CoversComeFromTheAgencysOwnPairAndSurviveTheCache) {
    for (const auto& [iid, name] : {std::pair{"external/dodp/sbs", "cover"},
                                    {"external/dodp/dynaangepastlezen_r2", "coverUrl"},
                                    {"external/dodp/anderslezen", "coverimage_url"}}) {
        const std::string other = name == std::string("cover") ? "coverUrl" : "cover";
        service.items[name] = {.title = "T", .meta = {{name, "own.jpg"}, {other, "other.jpg"}}};
        service.lists["new"] = {name};
        start(iid, prefetching);
        EXPECT_EQ(search("new").items.at(0).thumbnailUrl, "own.jpg") << iid;
        EXPECT_NE(search("new").items.at(0).thumbnailUrl, "") << iid;
    }
    EXPECT_EQ(service.calls("getContentMetadata").size(), 3u);
}

TEST_F(Agency, NotaSplitsItsLabelsAndOnlyBrowses) {
    start("external/dodp/nota", {{"cover-url", "covers/%edition%.jpg"}});
    service.on("getContentList", soap::contentList("new", 15, {{"42", "Blixen$Tales"}, {"43", "a$b$c"}}));
    const SearchResult page = search("new", 2, "ignored");
    EXPECT_THAT(titlesOf(page), ElementsAre("Tales", "a$b$c"));
    EXPECT_EQ(page.items[0].author + ' ' + page.items[0].thumbnailUrl, "Blixen covers/42.jpg");
    EXPECT_THAT(service.calls("getContentList"), ElementsAre("getContentList new 10 19"));

    service.items["42"] = {.title = "Tales", .size = -1};
    EXPECT_EQ(describe("42").locations.at(0).size, 0);
    EXPECT_THAT(describe("unknown").locations, IsEmpty());
}

TEST_F(Agency, AnderslezenPutsTheStreamFirst) {
    start("external/dodp/anderslezen");
    service.addList("new", 1);
    const auto locations = describe("new0").locations;
    EXPECT_THAT(typesOf(locations), ElementsAre("application/x-daisy202+vuv", "application/x-daisy202"));
    EXPECT_EQ(locations.last().size, 0);
}

TEST_F(Agency, VaCleansItsIdsAndReadsFormatsInProse) {
    start("external/dodp/VA");
    service.on("getContentList", soap::contentList("new", 1, {{"==123", "T"}}));
    EXPECT_EQ(search("new").items.at(0).localId, "=123");
    for (const auto& [format, mimeType] : {std::pair{"Braille and DAISY Text", "application/x-daisy3TextOnly"},
                                           {"Braille", "application/x-brf"},
                                           {"DAISY Audio, braille", "application/x-daisy202AudioOnly"},
                                           {"", "application/x-daisy202AudioOnly"}}) {
        service.items["b"] = {"T", format};
        EXPECT_EQ(describe("b").locations.at(0).mimetype, mimeType) << format;
    }
}

TEST_F(Agency, CnibPrefixesOnlyNamesOfSixCharacters) {
    create("external/dodp/cnib");
    for (const char* name : {"12345", "123456", "1234567"})
        logIn(name);
    EXPECT_THAT(service.calls("logOn"), ElementsAre("logOn 12345", "logOn CELA_123456", "logOn 1234567"));
}

TEST_F(Agency, MtmAnswersItsFirstMenuItselfAndTheRestByQuestion) {
    subCategories = {{"Kept", "Default", {{"category_update_login", "1"}}}};
    start("external/dodp/mtm", {{"preferredUILanguage", "en"}});
    EXPECT_THAT(service.server.requests().back().body, HasSubstr("<preferredUILanguage>sv<"));
    EXPECT_EQ(menu("default"), "Kept|Default|category_update_login=1");
    EXPECT_THAT(menu("default"), testing::StartsWith("Main|top|[Fiction||dynamic_menu=1,dynamic_menu_id=top¤a]["));
    EXPECT_EQ(menu("sub¤b"), "|crime|dynamic_menu_browse=1,type=browse_search_result,search_result_type=B");
    EXPECT_THAT(menu("find¤"), testing::StartsWith("||[Title||dynamic_menu=1,dynamic_menu_id=title¤]["));
    EXPECT_TRUE(endsCanceled(provider->getCategories("help")));
    EXPECT_TRUE(endsCanceled(provider->getCategories("a¤b¤c")));
    EXPECT_EQ(service.calls().back(), "getQuestions =");
}

TEST_F(Agency, MtmTrimsLongPagesAndAsksOnlyOnceMoreForShortOnes) {
    start("external/dodp/mtm");
    service.addList("short", 4);
    EXPECT_THAT(search("short", 2).items, IsEmpty());
    EXPECT_THAT(service.calls("getContentList"),
                ElementsAre("getContentList short 10 19", "getContentList short 10 3"));

    soap::Pairs whole;
    for (int index = 0; index < 12; ++index)
        whole.emplace_back(std::to_string(index), std::to_string(index));
    service.on("getContentList", soap::contentList("long", 12, whole));
    EXPECT_THAT(titlesOf(search("long", 2)), ElementsAre("10", "11"));
}

TEST_F(Agency, DzdnOpensWithOneEntryAndKeepsOverlappingMenusApart) {
    for (const char* iid : {"external/dodp/dzdn", "external/dodp/nbh", "external/dodp/sapie2", "external/dodp/VA"}) {
        start(iid);
        EXPECT_EQ(menu("default"), "Main||dynamic_menu=1,dynamic_menu_id=default") << iid;
    }
    const auto gate = holdBack("getQuestions", "getQuestions top");
    const auto slow = provider->getCategories("top$a");
    EXPECT_EQ(menu("sub$b"), "|crime|browse_search_result=1,dynamic_menu_browse=1");
    gate->open();
    EXPECT_EQ(outlineOf(resultOf(slow)), "Fiction|sub|[Crime|sub$b|dynamic_menu=1,dynamic_menu_id=sub$b]");
    EXPECT_EQ(menu("find$x$y"), "||dynamic_input=1,contentprovider_id=library[Title|title|][Author|author|]");
    EXPECT_EQ(menu("help"), "||");
    EXPECT_TRUE(endsCanceled(provider->getCategories("unknown")));
}

TEST_F(Agency, AlezenWalksDownAndBack) {
    start("external/dodp/dynaangepastlezen_r2");
    EXPECT_EQ(service.server.requests().back().header("User-Agent"), "QuorvinBookshelf");
    const std::string top = menu("default");
    EXPECT_EQ(top, "Main|top|dynamic_menu_end=1[Fiction|top¤a|dynamic_menu=1,dynamic_menu_id=top¤a]");
    const std::string fiction = menu("top¤a");
    EXPECT_THAT(fiction, testing::StartsWith("Fiction|sub|dynamic_menu_back=back["));
    EXPECT_EQ(menu("sub¤unknown"), "No such question||dynamic_menu_label=1,dynamic_menu_back=back");
    // A level that did not come is no level, and going back passes over it.
    for (const HttpReply& standIn : {HttpReply{"<html><body>Guest Wi-Fi</body></html>"}, HttpReply::withStatus(503),
                                     soap::fault("internalServerError")}) {
        service.on("getQuestions", standIn);
        EXPECT_TRUE(endsCanceled(provider->getCategories("sub¤more"))) << standIn.body;
    }
    service.restore("getQuestions");
    EXPECT_EQ(menu("back"), fiction);
    EXPECT_EQ(menu("Back"), top);
    EXPECT_EQ(menu("back"), "||dynamic_menu_end=1");
}

TEST_F(Agency, AlezenFindsMagazinesAndIssuesInItsMenu) {
    start("external/dodp/aangepastlezen_magazines");
    menu("top¤subscriptions");
    EXPECT_TRUE(endsCanceled(provider->getForcedSubscriptions()));

    service.answers["top=subscriptions"] = soap::menu("mags", "Papers", {{"m1", "Weekly"}});
    service.answers["mags=m1"] = soap::menu("issues", "Weekly", {{"i1", "May"}, {"i2", "June"}});
    service.answers["issues=i1"] = soap::listReference("may");
    service.answers["issues=i2"] = soap::notice("Not yet");
    service.items["i1"] = {"May", "ANSI/NISO Z39.86-2005"};
    service.lists["may"] = {"i1"};
    const auto waiting = provider->getMagazines({}, 1);
    menu("top¤subscriptions");
    const auto magazine = resultOf(waiting).at(0);
    EXPECT_EQ(magazine.id + magazine.name + magazine.user + magazine.contentProviderId, "m1Weeklyannlibrary");
    EXPECT_EQ(resultOf(provider->getForcedSubscriptions()).size(), 1);

    const auto issues = resultOf(provider->getIssues(magazine)).items;
    ASSERT_EQ(issues.size(), 2);
    const auto may = resultOf(provider->getIssueInfo(magazine, issues[0]));
    EXPECT_THAT(typesOf(may.locations), ElementsAre("application/x-daisy3-dtbook"));
    EXPECT_TRUE(completes(*downloadOf(may)));
    EXPECT_THAT(resultOf(provider->getIssueInfo(magazine, issues[1])).locations, IsEmpty());

    logIn("bob");
    EXPECT_TRUE(endsCanceled(provider->getForcedSubscriptions()));
}

TEST_F(Agency, TextalkWalksEachEntryOnceForEachUser) {
    service.answers["sub=b"] = soap::menu("deep", "Crime", {{"DEFAULT", "Home"}, {"a", "Again"}, {"c", "Courier"}});
    service.answers["deep=c"] = soap::listReference("courier");
    start("external/dodp/textalk");
    EXPECT_TRUE(endsCanceled(provider->getForcedSubscriptions()));
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(menu("default"), "Main||type=browse_search_result,search_result_type=M,id=");
    EXPECT_EQ(service.calls("getQuestions").size(), 5u);
    const auto magazines = resultOf(provider->getForcedSubscriptions());
    ASSERT_EQ(magazines.size(), 1);
    EXPECT_EQ(magazines[0].name + magazines[0].metaValue("contentlist-id"), "Couriercourier");

    provider->logout();
    logIn("bob");
    EXPECT_THAT(resultOf(provider->getMagazines({}, 1)), IsEmpty());
    service.answers["deep=c"] = soap::fault("internalServerError");
    menu("default");
    EXPECT_TRUE(endsCanceled(provider->getForcedSubscriptions()));
}

TEST_F(Agency, TextalkListsTenDatedIssuesAsText) {
    start("external/dodp/textalk");
    service.addList("courier", 25);
    service.items["courier0"].title = "Kuriren fredag 3 maj 2024";
    bs::Content::Magazine magazine;
    magazine.addMetaNvp("contentlist-id", "courier");
    const auto issues = resultOf(provider->getIssues(magazine)).items;
    ASSERT_EQ(issues.size(), 10);
    EXPECT_EQ(issues[0].publicationDate.date(), QDate(2024, 5, 3));
    EXPECT_EQ(issues[2].publicationDate.secsTo(issues[1].publicationDate), 1);

    const auto replaced = provider->getIssueInfo(magazine, issues[0]);
    const auto issue = resultOf(provider->getIssueInfo(magazine, issues[1]));
    EXPECT_TRUE(endsCanceled(replaced));
    EXPECT_THAT(typesOf(issue.locations), ElementsAre("application/x-daisy3TextOnly"));
    EXPECT_TRUE(completes(*downloadOf(issue)));
    EXPECT_THAT(service.calls("issueContent"), ElementsAre("issueContent courier1"));
}

TEST_F(Agency, NklIssuesWhatIsNewBackwardsAndNotAgainAtDownload) {
    for (const char* iid : {"external/dodp/atz", "external/dodp/cbb", "external/dodp/nkl"}) {
        create(iid);
        EXPECT_EQ(resultOf(provider->getMagazines({}, 1)).at(0).name, "The Library") << iid;
    }
    logIn();
    const auto magazine = resultOf(provider->getForcedSubscriptions()).at(0);
    EXPECT_EQ(magazine.id + ' ' + magazine.name, "90823409823 The Daily Service");

    service.addList("new", 3);
    service.addList("issued", 1);
    const auto issues = resultOf(provider->getIssues(magazine)).items;
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].metaValue("periodical-id") + issues[0].metaValue("is-periodical"), "issued01");
    const auto issue = resultOf(provider->getIssueInfo(magazine, issues[0]));
    EXPECT_THAT(typesOf(issue.locations), ElementsAre("application/x-daisy202", "application/x-daisy202+vuv"));
    EXPECT_TRUE(completes(*downloadOf(issue)));
    EXPECT_THAT(service.calls("issueContent"),
                ElementsAre("issueContent new2", "issueContent new1", "issueContent new0"));
}

} // namespace
