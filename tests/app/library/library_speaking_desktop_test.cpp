#include "app/library/catalogue.h"
#include "app/support/screen_reader_voice.h"

#include <gmock/gmock.h>

#include <atomic>

namespace {

using namespace test;
using namespace std::chrono_literals;

/// A blind reader borrows from a library under a screen reader, and hears each key once with what it did.
class LibrarySpeaking : public CatalogueTest {
protected:
    void SetUp() override { ASSERT_EQ(orca.failure(), ""); }

    /// How many utterances there are once Orca has been silent for a while.
    std::size_t heardOnceSilent() const {
        for (std::size_t heard = orca.heard();; heard = orca.heard()) {
            eventually([] { return false; }, 1500ms);
            if (orca.heard() == heard)
                return heard;
        }
    }

    /// The utterances from the `from`th on that hold `words`, once Orca has been silent for a while.
    std::vector<std::string> saidWith(const std::string& words, std::size_t from) const {
        heardOnceSilent();
        std::vector<std::string> found;
        const std::vector<std::string> said = orca.said();
        for (std::size_t index = from; index < said.size(); ++index) {
            if (said[index].find(words) != std::string::npos)
                found.push_back(said[index]);
        }
        return found;
    }

    /// The index of the first utterance from the `from`th on that holds `words`, or SIZE_MAX.
    std::size_t firstWith(const std::string& words, std::size_t from) const {
        const std::vector<std::string> said = orca.said();
        for (std::size_t index = from; index < said.size(); ++index) {
            if (said[index].find(words) != std::string::npos)
                return index;
        }
        return SIZE_MAX;
    }

    /// "North Library", whose menus come from the server at "/North/categories/", its first from "top": these rows,
    /// each the way to the menu of its id.
    void addMenuLibrary(const std::vector<std::pair<std::string, std::string>>& rows) {
        addLibrary({.name = "North Library",
                    .implementationId = "contentmeta2/base",
                    .url = server.url("/"),
                    .rootCategory = categoryJson(
                        "", "", {{"providerIdentifier", "North"}, {"dynamic_menu", "1"}, {"dynamic_menu_id", "top"}})});
        std::string top;
        for (const auto& [name, id] : rows)
            top += std::string(top.empty() ? "" : ",") + R"({"name":")" + name +
                   R"(","ri":[["dynamic_menu","1"],["dynamic_menu_id",")" + id + R"("]]})";
        server.on("GET", "/North/categories/top", HttpReply{R"({"name":"North","sub":[)" + top + "]}"});
    }

    ScreenReaderVoice orca;
};

// The details of a book gave their place to the list under them and then to the book: the window's name was said as
// the book's, the library's and the book's again.
TEST_F(LibrarySpeaking, ABookOpenedFromItsDetailsIsHeardByItsTitleOnce) {
    addCatalogue();
    start();
    openBooks();
    startDownload("Volume 01");
    see("Open Book");
    const std::size_t from = heardOnceSilent();
    pressButton("Open Book");
    seeContent("The lamp was lit.");
    EXPECT_THAT(saidWith(" – Lumenquill", from), testing::ElementsAre(testing::HasSubstr("Volume 01 – Lumenquill")))
        << orca.saidFrom(from);

    // The book goes back to the list that its details came from.
    press("ctrl+w");
    seeFocusOn("Volume 01");
    EXPECT_FALSE(isShowing("Book Information"));
}

// Escape ended a sign-in that waited without a word: the overlay went, and the focus stayed in the password field.
TEST_F(LibrarySpeaking, EscapeThatEndsAWaitSaysSo) {
    addLibrary({"School Library", "external/dyn_load2learn", server.url(), categoryJson("Books", "", {}, {})});
    configuration += "l2l_site_url=" + server.url("") + '\n';
    server.on("POST", "/api/api_actions.php", HttpReply::silence());
    start();
    chooseFromSideMenu("School Library");
    signIn("ann", "secret");
    std::size_t from = orca.heard();
    ASSERT_TRUE(orca.comesToSay("Press Escape to stop.", from)) << orca.saidFrom(from);
    from = heardOnceSilent();
    press("Escape");
    seeNo("Signing in");
    EXPECT_THAT(saidWith("Stopped.", from), testing::SizeIs(1)) << orca.saidFrom(from);

    // A key that ends no wait says nothing of one.
    from = heardOnceSilent();
    press("Escape");
    EXPECT_THAT(saidWith("Stopped.", from), testing::IsEmpty()) << orca.saidFrom(from);
}

// The levels of a library's categories stood within one screen, which Alt+Left did not go back in; the way back by the
// level's Back row put the cursor on the first row; and a category entered was heard as "Back.", its first row.
TEST_F(LibrarySpeaking, GoingBackAmongCategoriesSaysWhereItLandsOnTheRowEntered) {
    const std::string sonnets = categoryJson("Sonnets", "Xbooks", {{"search_result_type", "B"}});
    addCatalogue({}, true, {categoryJson("Poetry", "", {}, {categoryJson("Verse", "", {}, {sonnets})})});
    start();
    chooseFromSideMenu("Town Library");
    signInWithToken("token");
    seeFocusOn("Fiction");
    // The level reached is said once, and then the row that the cursor stands on.
    const auto step = [&](const std::string& key, const std::string& level, const std::string& row) {
        SCOPED_TRACE(key + " to " + level);
        const std::size_t from = heardOnceSilent();
        press(key);
        seeFocusOn(row);
        EXPECT_THAT(saidWith(level, from), testing::SizeIs(1)) << orca.saidFrom(from);
        EXPECT_LT(firstWith(level, from), firstWith(row, from)) << orca.saidFrom(from);
    };
    step("Return", "Fiction", "Back");
    // Back from a level's books into the level, which is heard by its own name and not by the library's.
    moveTo("All books", "Down");
    press("Return");
    seeFocusOn("Volume 01");
    const std::size_t fromBooks = heardOnceSilent();
    step("Escape", "Fiction", "All books");
    EXPECT_THAT(saidWith("Town Library", fromBooks), testing::IsEmpty()) << orca.saidFrom(fromBooks);
    moveTo("Back", "Up");
    step("Return", "Town Library", "Fiction");
    moveTo("Poetry", "Down");
    step("Return", "Poetry", "Back");
    moveTo("Verse", "Down");
    step("Return", "Verse", "Back");
    step("alt+Left", "Poetry", "Verse");
    step("Escape", "Town Library", "Poetry");

    // Nothing is before the library's first list, and the key says so.
    const std::size_t from = heardOnceSilent();
    press("alt+Left");
    EXPECT_TRUE(orca.comesToSay("first list", from)) << orca.saidFrom(from);
    seeFocusOn("Poetry");
}

// A loan returned left its details without a word of the return.
TEST_F(LibrarySpeaking, AReturnedLoanIsSaidReturned) {
    addCatalogue();
    server.on("DELETE", "/opds2/7", HttpReply{});
    start();
    chooseFromSideMenu("Town Library");
    signInWithToken("token");
    chooseRow("My loans");
    chooseRow("Volume 07");
    pressButton("Return Book");
    const std::size_t from = heardOnceSilent();
    pressButton("Yes");
    EXPECT_TRUE(orca.comesToSay("Volume 07 is returned to its library.", from)) << orca.saidFrom(from);
}

// The details' own Return had no test: the catalogue offered only the trash button's way.
TEST_F(LibrarySpeaking, ALoanReturnedFromItsDetailsIsSaidReturnedAndTheLibraryOpensAtItsFirstList) {
    addLendingLibrary();
    start();
    chooseFromSideMenu("Lending Library");
    signIn("ann", "secret");
    chooseRow("My loans");
    chooseRow("Volume 07");
    see("Book Information");
    const std::size_t from = heardOnceSilent();
    pressButton("Return Book");
    EXPECT_TRUE(orca.comesToSay("Volume 07 is returned to its library.", from)) << orca.saidFrom(from);
    seeFocusOn("My loans");
    EXPECT_FALSE(isShowing("Book Information"));
    EXPECT_THAT(server.requests("/lending/api//book/7/return"), testing::SizeIs(1));
}

// Clear changed the rows without a word, and left the focus on its button.
TEST_F(LibrarySpeaking, ClearingTheAdvancedSearchSaysSoAndStartsAgainAtTheFirstFilter) {
    addCatalogue();
    start();
    chooseFromSideMenu("Town Library");
    signInWithToken("token");
    see("Fiction");
    pressButton("Advanced Search");
    chooseRow("Language");
    chooseRow("Swedish");
    seeFocusOn("Language");
    const std::size_t from = heardOnceSilent();
    pressButton("Clear");
    seeFocusOn("Language");
    EXPECT_TRUE(orca.comesToSay("Every filter is cleared.", from)) << orca.saidFrom(from);
    EXPECT_TRUE(orca.comesToSay("None", from)) << orca.saidFrom(from);
    EXPECT_THAT(saidWith("Swedish", firstWith("cleared", from)), testing::IsEmpty()) << orca.saidFrom(from);
}

// Escape and Alt+Left did nothing and said nothing on a screen with nothing before it.
TEST_F(LibrarySpeaking, TheBackKeysSayWhereNothingIsBefore) {
    addCatalogue();
    start();
    const auto backSays = [&](const std::string& focus, const std::string& words) {
        for (const char* key : {"Escape", "alt+Left"}) {
            SCOPED_TRACE(std::string(key) + " on " + focus);
            const std::size_t from = heardOnceSilent();
            press(key);
            EXPECT_TRUE(orca.comesToSay(words, from)) << orca.saidFrom(from);
            seeFocusOn(focus);
        }
    };
    chooseFromSideMenu("My Books");
    seeFocusOn("Add a Book");
    backSays("Add a Book", "My Books is a first screen, with nothing before it.");

    // The sign-in that signing out leads to.
    chooseFromSideMenu("Town Library");
    signInWithToken("token");
    seeFocusOn("Fiction");
    pressButton("Sign Out");
    see("Do you want to sign out of Town Library?");
    pressButton("Sign Out");
    seeFocusOn("Token");
    backSays("Token", "This is the sign-in to Town Library, with nothing before it.");
}

// Where a level's menu lists nothing, the list gives way to the words that say so, or keeps the way back alone beside
// them: the words take the focus from the row chosen before the rows go or change, and are heard once, with nothing
// else of the screen on the way.
TEST_F(LibrarySpeaking, ALevelThatListsNothingIsHeardByItsWordsAlone) {
    addMenuLibrary({{"Bare shelf", "bare"}, {"Shelf on the way", "way"}});
    // A menu of its own, with no rows, and one that offers the way back alone.
    server.on("GET", "/North/categories/bare", HttpReply{R"({"name":"Bare","sub":[]})"});
    server.on("GET", "/North/categories/way", HttpReply{R"({"name":"Way","ri":[["dynamic_menu_back","top"]]})"});
    start();
    for (const std::string shelf : {"Bare shelf", "Shelf on the way"}) {
        SCOPED_TRACE(shelf);
        chooseFromSideMenu("North Library");
        moveTo(shelf, "Down");
        const std::size_t from = heardOnceSilent();
        press("Return");
        seeFocusOn("This library listed nothing");
        EXPECT_THAT(saidWith("This library listed nothing", from), testing::SizeIs(1)) << orca.saidFrom(from);
        for (const char* stale : {"North Library", "Back", "shelf", "Shelf"})
            EXPECT_THAT(saidWith(stale, from), testing::IsEmpty()) << stale << "\n" << orca.saidFrom(from);
    }
}

// A menu that came once the reader had gone on from the row they chose took the focus back into the list, and its
// first row, or the words that the library listed nothing, were heard where the reader had gone on to the menu. The
// focus stays where the reader went, and nothing of the list is heard.
TEST_F(LibrarySpeaking, AMenuThatComesOnceTheReaderHasGoneOnLeavesThemWhereTheyWent) {
    addMenuLibrary({{"Bare shelf", "bare"}, {"Full shelf", "full"}});
    const struct {
        std::string shelf;
        std::string id;
        std::string menu;
        std::string shown;
    } menus[] = {
        {"Bare shelf", "bare", R"({"name":"Bare","sub":[]})", "This library listed nothing"},
        {"Full shelf", "full", R"({"name":"Full","sub":[{"name":"Poems","filter":"p"},{"name":"Plays","filter":"q"}]})",
         "Poems"},
    };
    std::vector<std::shared_ptr<Gate>> gates;
    for (const auto& menu : menus) {
        HttpReply reply{menu.menu};
        reply.gate = gates.emplace_back(std::make_shared<Gate>());
        server.on("GET", "/North/categories/" + menu.id, reply);
    }
    start();
    for (std::size_t index = 0; index < std::size(menus); ++index) {
        SCOPED_TRACE(menus[index].shelf);
        chooseFromSideMenu("North Library");
        chooseRow(menus[index].shelf);
        ASSERT_TRUE(eventually([&] { return !server.requests("/North/categories/" + menus[index].id).empty(); }));
        press("shift+Tab");
        const std::string elsewhere = settledFocus().name;
        ASSERT_NE(elsewhere, menus[index].shelf);
        const std::size_t from = heardOnceSilent();
        gates[index]->open();
        see(menus[index].shown);
        EXPECT_EQ(settledFocus().name, elsewhere);
        EXPECT_THAT(saidWith(menus[index].shown, from), testing::IsEmpty()) << orca.saidFrom(from);
    }
}

// A library without a banner was heard as "check box checked. Town Library. image.": the empty picture was named.
// As Manage Libraries opened, "checked." was heard alone before its title.
TEST_F(LibrarySpeaking, ManageLibrariesSaysEachLibraryWithoutAnEmptyPicture) {
    addCatalogue();
    addLibrary({"Village Library", "external/opds2", server.url("/"), categoryJson("", "", {}, {})});
    start();
    ASSERT_TRUE(orca.comesToSay("Town Library.", 0)) << orca.saidFrom(0);
    const std::size_t from = heardOnceSilent();
    press("Down");
    ASSERT_TRUE(orca.comesToSay("Village Library", from)) << orca.saidFrom(from);
    EXPECT_THAT(saidWith("Village Library", from), testing::SizeIs(1)) << orca.saidFrom(from);
    EXPECT_THAT(orca.said(), testing::Not(testing::Contains(testing::HasSubstr("image")))) << orca.saidFrom(0);
    // The switches are filled in as the rows are, and not changed after: no "checked." is heard alone as they show.
    EXPECT_THAT(orca.said(), testing::Not(testing::Contains("checked."))) << orca.saidFrom(0);
}

} // namespace
