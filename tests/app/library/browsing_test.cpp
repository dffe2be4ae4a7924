#include "library/category_browser.h"
#include "library/search_filter.h"
#include "support/folders.h"

#include <gmock/gmock.h>

namespace {

using namespace lq;
using testing::ElementsAre;

LibraryPtr libraryWith(Category root) {
    return std::make_shared<LQContentProviderWrap>(LQContentProviderWrap{.id = "id", .categories = std::move(root)});
}

SearchPage pageOf(std::size_t count, bool timedOut = false) {
    return {Books(count, std::make_shared<Book>()), true, timedOut};
}

std::vector<std::string> titlesOf(const CategoryBrowser& browser) {
    std::vector<std::string> titles;
    std::ranges::transform(browser.rows(), std::back_inserter(titles), rowTitleOf);
    return titles;
}

TEST(SearchResults, LoadsOnePageAtATimeAndAsksAgainForOneThatTimedOut) {
    SearchResults results({});
    results.firstPage("");
    EXPECT_FALSE(results.add(pageOf(0, true)));
    EXPECT_FALSE(results.hasList());

    results.firstPage("");
    EXPECT_TRUE(results.add(pageOf(10)));
    EXPECT_EQ(results.nextPage().value().pageNum, 2);
    EXPECT_FALSE(results.nextPage());
    EXPECT_FALSE(results.add(pageOf(0, true)));
    EXPECT_EQ(results.nextPage().value().pageNum, 2);
    EXPECT_TRUE(results.add(pageOf(9)));
    EXPECT_FALSE(results.nextPage());
    EXPECT_EQ(results.books().size(), 19);
}

TEST(SearchResults, APageThatTheLibraryCouldNotSearchIsNoEmptyResult) {
    SearchResults results({});
    results.firstPage("");
    SearchPage failed = pageOf(0);
    failed.failed = true;
    EXPECT_FALSE(results.add(failed));
    EXPECT_TRUE(results.lastPageFailed());
    EXPECT_EQ(results.lastFailure(), "");
    EXPECT_FALSE(results.hasList());
    failed.reason = "The library stopped answering.";
    EXPECT_FALSE(results.add(failed));
    EXPECT_EQ(results.lastFailure(), failed.reason);

    results.firstPage("");
    EXPECT_TRUE(results.add(pageOf(3)));
    EXPECT_FALSE(results.lastPageFailed());
    EXPECT_TRUE(results.hasList());

    // Asked for anew, as the loans are after a return, the list that does not come leaves the one shown.
    results.firstPage("");
    EXPECT_FALSE(results.add(failed));
    EXPECT_EQ(results.books().size(), 3);
}

TEST(SearchResults, ADownloadedBookTakesThePlaceOfItsOwnRowOnly) {
    const auto volume = [](const char* localId, const char* description) {
        return std::make_shared<Book>(Book{.id = "poems",
                                           .title = "Poems",
                                           .contentProviderId = "town",
                                           .localId = localId,
                                           .description = description});
    };
    SearchResults results({});
    results.firstPage("");
    ASSERT_TRUE(results.add({{volume("vol-1", "listed"), volume("vol-2", "listed")}, true}));

    EXPECT_TRUE(results.replace(volume("vol-2", "on this device")));
    std::vector<std::string> descriptions;
    for (const BookPtr& book : results.books())
        descriptions.push_back(book->localId + " " + book->description);
    EXPECT_THAT(descriptions, ElementsAre("vol-1 listed", "vol-2 on this device"));
    EXPECT_FALSE(results.replace(volume("vol-3", "elsewhere")));
}

TEST(SearchResults, AMergedRootListsOneCategoryAndSearchesTheOtherWithAtMost100Characters) {
    SearchResults results(
        {.searchCategory = {.children = {{"Find", "search", {{"default_search", "1"}}}, {"Loans", "issued"}}}});
    EXPECT_TRUE(results.isSearchable());
    EXPECT_TRUE(results.isOnUserBookshelf());
    EXPECT_EQ(results.firstPage("").categoryFilter, "issued");

    for (const auto& [typed, sent] : {std::pair{100u, 100u}, {101u, 99u}}) {
        results.setTypedText(Glib::ustring(std::size_t{typed}, gunichar{U'å'}));
        const SearchQuery query = results.firstPage("");
        EXPECT_EQ(query.categoryFilter, "search");
        EXPECT_EQ(Glib::ustring(query.searchString).length(), sent);
    }
}

TEST(CategoryBrowser, FollowsDynamicMenusDownAndBack) {
    using FetchMenu = CategoryBrowser::FetchMenu;
    CategoryBrowser browser(libraryWith({.renderInfo = {{"dynamic_menu", "1"}, {"dynamic_menu_id", "top"}}}), false);
    EXPECT_EQ(std::get<FetchMenu>(browser.loadRootCategory()).id, "top");

    const Category poetry{"Poetry", "", {{"dynamic_menu", "1"}, {"dynamic_menu_id", "poetry"}}};
    browser.menuArrived({.name = "Menu", .children = {poetry, {"Notice"}, {"Find", "f", {{"default_search", "1"}}}}});
    EXPECT_THAT(titlesOf(browser), ElementsAre("Poetry", "Notice"));
    EXPECT_EQ(std::get<Listing>(browser.search("owls")).searchCategory.filter, "f");
    EXPECT_TRUE(std::holds_alternative<CategoryBrowser::Stay>(browser.choose(1)));
    EXPECT_EQ(std::get<FetchMenu>(browser.choose(0)).id, "poetry");
    EXPECT_EQ(std::get<Listing>(browser.menuArrived({.renderInfo = {{"dynamic_menu_browse", "1"}}})).dynamicRootName,
              "Poetry");

    browser.menuArrived({"Verse", "", {{"dynamic_menu_back", "up"}}, {poetry}});
    EXPECT_THAT(titlesOf(browser), ElementsAre("Back", "Poetry"));
    EXPECT_EQ(browser.title(), "Verse");
    EXPECT_FALSE(browser.defaultSearchCategory());
    EXPECT_EQ(std::get<FetchMenu>(browser.choose(0)).id, "up");
}

TEST(CategoryBrowser, GoesBackOneLevelAtATimeToTheRowEntered) {
    using FetchMenu = CategoryBrowser::FetchMenu;
    const Category verse{.name = "Verse", .children = {{"Sonnets"}}};
    CategoryBrowser browser(std::make_shared<LQContentProviderWrap>(LQContentProviderWrap{
                                .id = "id",
                                .name = "Town Library",
                                .categories = {.children = {{"Prose"}, {.name = "Poetry", .children = {verse}}}}}),
                            false);
    browser.loadRootCategory();
    EXPECT_EQ(browser.spoken(), "");
    EXPECT_TRUE(std::holds_alternative<CategoryBrowser::Stay>(browser.back()));
    browser.choose(1);
    browser.choose(1);
    EXPECT_THAT(titlesOf(browser), ElementsAre("Back", "Sonnets"));
    EXPECT_EQ(browser.spoken(), "Verse");
    EXPECT_EQ(browser.cursor(), 0);

    // By the key, and by the level's Back row.
    browser.back();
    EXPECT_THAT(titlesOf(browser), ElementsAre("Back", "Verse"));
    EXPECT_EQ(browser.spoken(), "Poetry");
    EXPECT_EQ(browser.cursor(), 1);
    browser.choose(0);
    EXPECT_THAT(titlesOf(browser), ElementsAre("Prose", "Poetry"));
    EXPECT_EQ(browser.spoken(), "Town Library");
    EXPECT_EQ(browser.cursor(), 1);

    // A menu is listed anew on the way back: the row entered is found by its name, wherever it now stands.
    CategoryBrowser menus(libraryWith({.renderInfo = {{"dynamic_menu", "1"}, {"dynamic_menu_id", "top"}}}), false);
    const Category poetry{"Poetry", "", {{"dynamic_menu", "1"}, {"dynamic_menu_id", "poetry"}}};
    menus.loadRootCategory();
    menus.menuArrived({.name = "Menu", .children = {{"News"}, poetry}});
    menus.choose(1);
    menus.menuArrived({"Verse", "", {{"dynamic_menu_back", "top"}}, {{"Odes"}}});
    EXPECT_EQ(menus.spoken(), "Verse");
    EXPECT_EQ(std::get<FetchMenu>(menus.back()).id, "top");
    menus.menuArrived({.name = "Menu", .children = {{"Sport"}, {"News"}, poetry}});
    EXPECT_EQ(menus.cursor(), 2);
    EXPECT_EQ(menus.spoken(), "Menu");
}

TEST(CategoryBrowser, TheSharedGroupLibraryReturnsToTheReadersGroups) {
    CategoryBrowser browser(libraryWith({}), true);
    browser.menuArrived({});
    EXPECT_EQ(browser.title(), "");
    browser.menuArrived({.children = {{.name = "School", .children = {{"Class 4"}}}}});
    EXPECT_THAT(titlesOf(browser), ElementsAre("School"));
    browser.choose(0);
    EXPECT_EQ(browser.title(), "School");
    EXPECT_EQ(std::get<CategoryBrowser::FetchMenu>(browser.choose(0)).id, "999_subscribed");
}

TEST(SearchFilter, JoinsTheChoicesAndReportsOnlyAChange) {
    const test::TempFolder folder;
    LQUserStorage storage(folder / "storage");
    const std::vector<AdvancedFilter> groups{{"Language", "lang", {{"English", "en"}}},
                                             {"Format", "fmt", {{"Text", "t"}}}};
    const FilterChoices choices{{"Format", "Text"}, {"Language", "English"}};

    SearchFilter filter("one", storage);
    EXPECT_TRUE(filter.save(groups, choices));
    EXPECT_FALSE(filter.save(groups, choices));
    EXPECT_EQ(filter.filterText(), "lang=en&fmt=t");
    EXPECT_EQ(filter.displayText(), "Filter: English, Text");
    EXPECT_EQ(SearchFilter("one", storage).choices(), choices);
    EXPECT_EQ(SearchFilter("other", storage).filterText(), "");

    EXPECT_TRUE(filter.save(groups, {}));
    EXPECT_EQ(filter.filterText() + filter.displayText(), "");
}

} // namespace
