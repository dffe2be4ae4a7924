#include "books/book_cell.h"
#include "books/cursor_place.h"
#include "library/book_detail_model.h"
#include "library/book_facts.h"
#include "library/book_formats.h"
#include "library/categories.h"
#include "library/engine_messages.h"
#include "library/my_books_model.h"
#include "library/sorting.h"

#include <datasync/reading.h>

#include <gmock/gmock.h>

namespace lq {
namespace {

using testing::ElementsAre;
using testing::Pair;

constexpr char epub[] = "application/epub+zip";
constexpr char streamed[] = "application/x-daisy202+vuv";

Book bookWith(Locations locations, NamedValues meta = {}) {
    const bool downloaded = std::ranges::any_of(locations, &Location::exists);
    return {.id = "id",
            .title = "Emma",
            .author = "Jane Austen",
            .locations = std::move(locations),
            .downloaded = downloaded,
            .meta = std::move(meta)};
}

BookPtr named(const std::string& id, const std::string& title, const std::string& author = "", NamedValues meta = {},
              const char* type = epub) {
    return std::make_shared<Book>(
        Book{.id = id, .title = title, .author = author, .locations = {{type}}, .meta = std::move(meta)});
}

std::vector<std::string> titlesOf(const Books& books) {
    std::vector<std::string> titles;
    for (const BookPtr& book : books)
        titles.push_back(book->title);
    return titles;
}

TEST(BookLocations, PrefersTheFirstOfTheLowestFormatAndAStoredCopyToAStreamedOne) {
    const Book offered =
        bookWith({{"application/pdf", "a"}, {"application/x-dtb", "b"}, {"application/x-dtb+zip", "c"}, {"x/y", "d"}});
    EXPECT_EQ(getPrioLocation(offered)->url, "b");
    EXPECT_EQ(getLocalLocation(offered), nullptr);
    EXPECT_EQ(getBookFormat("APPLICATION/PDF"), BookFormat::Unknown);

    const Book local = bookWith({{streamed, "a", true, 10}, {"application/pdf", "b", true, 20}});
    EXPECT_EQ(getLocalLocation(local)->url, "b");
    EXPECT_EQ(evaluateBookSize(local), 20u);
    EXPECT_EQ(getCoverImgName(local), "coverPdf");
    EXPECT_EQ(evaluateBookSize(bookWith({})), 0u);
}

TEST(BookInformation, ListsFormatSizeAndLibraryFirstAndEachLabelOnce) {
    const Book book = bookWith({{epub, "a", true, 1'500'000}}, {{"X-Mood", "dark"},
                                                                {"hidden", "1"},
                                                                {"X-TotalTime", "3:20:05"},
                                                                {"X-Mood", "light"},
                                                                {"requiresReturn", "true"},
                                                                {"Expires", "2030-01-02T10:00:00Z"}});
    EXPECT_THAT(getGuiMetaNVPsForBook(book, "Town"),
                ElementsAre(Pair("Format", "EPUB"), Pair("Size", "1.43 MB"), Pair("Library", "Town"),
                            Pair("Mood", "light"), Pair("Playing time", "3 hours 20 minutes 5 seconds"),
                            Pair("Must be returned", "Yes"), Pair("Loan ends", "2030-01-02")));
}

TEST(BookInformation, EscapesOnlyWebAddressesAndOnlyOnce) {
    for (auto [url, encoded] : {std::pair{"HTTP://a/b c?é=1", "http://a/b%20c?%C3%A9=1"},
                                {"https://a/b%20c", "https://a/b%20c"},
                                {"ftp://a b", "ftp://a b"}})
        EXPECT_EQ(urlEncode(url), encoded);
}

TEST(BookCell, SaysTitleAuthorStatusAndFormatAndShowsEitherStarOrProgress) {
    const BookCell unread = rowFor(bookWith({{epub, "a", true, 1'500'000}}, {{"X-TotalTime", "3:20:05"}}), true);
    EXPECT_EQ(unread.spoken, "Emma, Jane Austen, on this device, EPUB, 1.43 MB, 3 hours 20 minutes 5 seconds");
    EXPECT_EQ(unread.information, "EPUB, 1.43 MB, 3h 20m");
    EXPECT_TRUE(unread.star && !unread.progress);

    const BookCell begun = rowFor(bookWith({{streamed, "a", true}}, {{"_ReadingProgress", "0.5"}}), false);
    EXPECT_EQ(begun.spoken, "Emma, Jane Austen, online, DAISY");
    EXPECT_TRUE(!begun.star && begun.progress == 0.5 && begun.place == BookCell::Place::Streamed);

    const Book remote = bookWith({{epub}});
    EXPECT_FALSE(rowFor(remote, false).star);
    EXPECT_TRUE(tileFor(remote).star);

    // A copy on this computer whose file went missing says so, and is not online; one still there is on the device.
    const BookCell missing = rowFor(bookWith({{epub, "/books/Emma.epub", false, 1'500'000}}), false);
    EXPECT_EQ(missing.spoken, "Emma, Jane Austen, its file is missing, EPUB");
    EXPECT_EQ(missing.place, BookCell::Place::Missing);
    // And shows it in words beside the warning's icon, the tile in place of the author.
    EXPECT_EQ(missing.information, "Its file is missing, EPUB");
    const BookCell missingTile = tileFor(bookWith({{epub, "/books/Emma.epub"}}));
    EXPECT_EQ(missingTile.spoken, "Emma, Jane Austen, its file is missing");
    EXPECT_EQ(missingTile.information, "Its file is missing");
    EXPECT_EQ(tileFor(bookWith({{epub, "a", true}})).information, "");
    EXPECT_EQ(rowFor(bookWith({{epub, "/books/Emma.epub"}, {epub, "/books/Emma0000.epub", true}}), false).place,
              BookCell::Place::OnDevice);
}

TEST(MyBooks, ListsEachBookOnceAndKeepsDownloadsAndOneStreamedCopy) {
    const Books local{named("1", "local"), named("2", "streamed", "", {}, streamed),
                      named("3", "first stream", "", {}, streamed), named("3", "second stream", "", {}, streamed)};
    EXPECT_THAT(
        titlesOf(mergeBooks({named("1", "recent"), named("4", "elsewhere")}, local, {named("2", "downloading")})),
        ElementsAre("local", "first stream", "downloading", "elsewhere"));
    EXPECT_THAT(titlesOf(mergeBooks({}, {}, {named("2", "downloading")})), ElementsAre("downloading"));
}

TEST(MyBooks, ListsACopyWhoseFileWentMissingUntilAnotherCopyOfItIsHere) {
    const auto copy = [](const char* title, bool exists) {
        return std::make_shared<Book>(
            Book{.id = "emma", .title = title, .locations = {{epub, std::string("/books/") + title, exists}}});
    };
    EXPECT_THAT(titlesOf(mergeBooks({}, {copy("missing", false)}, {})), ElementsAre("missing"));
    EXPECT_THAT(titlesOf(mergeBooks({}, {copy("missing", false), copy("found", true)}, {})), ElementsAre("found"));
}

TEST(MyBooks, ListsBooksThatShareATitleButNotTheirOtherCopies) {
    const auto copy = [](const char* title, const char* library, const char* localId, const char* type = epub) {
        return std::make_shared<Book>(Book{
            .id = "poems", .title = title, .contentProviderId = library, .locations = {{type}}, .localId = localId});
    };
    // Two volumes of one catalogue and one title from a second library are books of their own.
    const Books local{copy("first volume", "town", "vol-1"), copy("second volume", "town", "vol-2"),
                      copy("other library", "county", "vol-1"), copy("streamed", "county", "s-9", streamed)};
    EXPECT_THAT(titlesOf(mergeBooks({named("poems", "recent")}, local, {copy("again", "town", "vol-2")})),
                ElementsAre("first volume", "second volume", "other library"));
}

TEST(MyBooks, SortsAndSearchesWithoutRegardToCase) {
    const Books books{named("1", "Émile", "ANNA", {{"last_read_seconds", "50"}}),
                      named("2", "zebra", "b", {{"last_read_seconds", "0"}, {"added_to_db_seconds", "30"}}),
                      named("3", "Joanna", "C", {{"added_to_db_seconds", "40"}})};
    EXPECT_THAT(titlesOf(sortBooksBySorting(books, SortType::LastRead)), ElementsAre("zebra", "Joanna", "Émile"));
    EXPECT_THAT(titlesOf(sortBooksBySorting(books, SortType::Title)), ElementsAre("Joanna", "zebra", "Émile"));
    EXPECT_THAT(titlesOf(sortBooksBySorting(books, SortType::Author)), ElementsAre("Émile", "zebra", "Joanna"));
    EXPECT_THAT(titlesOf(searchBooksWithSearchText(books, "ann")), ElementsAre("Émile", "Joanna"));
    EXPECT_THAT(titlesOf(searchBooksWithSearchText(books, "éM")), ElementsAre("Émile"));
}

TEST(MyBooks, TheCursorStaysOnItsBookAsTheListIsFetchedAgainOrGoesToTheNearestThatStayed) {
    const auto list = [](std::string_view ids) {
        Books books;
        for (const char id : ids)
            books.push_back(named(std::string(1, id), std::string(1, id)));
        return books;
    };
    const struct {
        const char* before;
        std::optional<std::size_t> cursor;
        const char* after;
        std::optional<std::size_t> place;
    } cases[] = {
        {"abcdef", 3, "abcdef", 3},   // nothing changed
        {"abcdef", 3, "xyabcdef", 5}, // books came before it
        {"abcdef", 3, "abcdxyef", 3}, // and after it
        {"abcdef", 3, "adbcef", 1},   // it moved up
        {"abcdef", 3, "abcef", 3},    // it went: the one after it takes its place
        {"abcdef", 3, "fab", 0},      // the nearest that stayed, after it before before it
        {"abcdef", 3, "afb", 1},      // wherever that is now
        {"abcdef", 3, "abc", 2},      // all after it went: the one before it
        {"abcdef", 3, "xyz", 2},      // all went: the same place, within the list
        {"abcdef", 3, "", std::nullopt}, {"", std::nullopt, "abc", 0}, {"abc", std::nullopt, "cab", 0},
    };
    for (const auto& each : cases)
        EXPECT_EQ(cursorAfterChange(list(each.before), list(each.after), each.cursor), each.place)
            << each.before << " → " << each.after;
    // The copy listed first, where two copies of one title are listed; another copy where it went, as when the copy
    // on this device takes the place of one being downloaded.
    const Books before{named("a", "a"), named("b", "b")};
    auto other = std::make_shared<Book>(*before[1]);
    other->contentProviderId = "county";
    EXPECT_EQ(cursorAfterChange(before, {other, named("a", "a"), before[1]}, 1), 2);
    EXPECT_EQ(cursorAfterChange(before, {named("a", "a"), named("c", "c"), other}, 1), 2);
}

TEST(MyBooks, OrdersByLastReadingEitherAfterDataSyncOrAfterTheEngine) {
    datasync_lumenquill_setGetPositionCallback(
        [](const char*, double* position, const char**, const char**, const char**) { return *position = 0.5, true; });
    for (const char* id : {"read by sync", "read by both"})
        ASSERT_TRUE(datasync_lumenquill_storeReadingPosition(id)) << id;
    const Books books{named("unknown", "unknown"),
                      named("read by both", "read by both", "", {{"last_read_seconds", "100"}}),
                      named("read", "read", "", {{"last_read_seconds", "50"}}),
                      named("added", "added", "", {{"last_read_seconds", "0"}, {"added_to_db_seconds", "30"}}),
                      named("read by sync", "read by sync")};
    EXPECT_THAT(titlesOf(sortBooksBySorting(books, SortType::LastRead)),
                ElementsAre("unknown", "read by both", "read by sync", "added", "read"));
    EXPECT_THAT(titlesOf(sortLastRead2(books)),
                ElementsAre("read by sync", "added", "read", "read by both", "unknown"));
    EXPECT_THAT(titlesOf(sortLastRead2({})), ElementsAre());
}

TEST(BookDetails, OfferWhatSuitsTheBook) {
    using First = FirstAction;
    using Second = SecondAction;
    const struct {
        const char* name;
        Book book;
        unsigned offered;
        DetailContext context;
        First first;
        Second second;
        std::optional<Removal> removal;
    } cases[] = {
        {"stored", bookWith({{epub, "a", true}}), 0, {}, First::Open, Second::None, Removal::DeleteAndReturn},
        {"read-only", bookWith({{epub, "a", true}}), 0, {.isReadOnly = true}, First::None, Second::None, {}},
        {"braille", bookWith({{"application/x-brf"}}), 0, {}, First::None, Second::None, {}},
        {"to borrow",
         bookWith({}, {{"sample", "http://a"}}),
         bs::dll::Action_Borrow,
         {},
         First::Borrow,
         Second::PlaySample,
         {}},
        {"to return",
         bookWith({{epub}}),
         bs::dll::Action_Return,
         {.isOnUserBookshelf = true},
         First::Download,
         Second::Return,
         {}},
        {"on loan",
         bookWith({{epub}}),
         0,
         {.isOnUserBookshelf = true},
         First::Download,
         Second::None,
         Removal::ReturnOnly},
        {"unfinished", bookWith({{streamed}}, {{"underProductionTxt", "Soon"}}), 0, {}, First::None, Second::None, {}},
        {"streamed",
         bookWith({{streamed, "a", true}, {epub}}),
         0,
         {.fromOnline = true},
         First::OpenStreamed,
         Second::DownloadCopy,
         Removal::DeleteAndReturn},
    };
    for (auto each : cases) {
        each.book.actions = each.offered;
        const DetailActions actions = actionsFor(each.book, each.context, true);
        EXPECT_EQ(std::tie(actions.first, actions.second, actions.removal),
                  std::tie(each.first, each.second, each.removal))
            << each.name;
    }
    EXPECT_EQ(actionsFor(cases[0].book, {}, false).removal, Removal::DeleteOnly);
}

TEST(Categories, DecideHowALibraryOpens) {
    const Category plain{.name = "plain"};
    const Category search{.name = "search", .renderInfo = {{"default_search", "1"}}};
    EXPECT_TRUE(isBrowseState({.children = {plain, plain}}));
    EXPECT_TRUE(isBrowseState({.children = {plain, plain, search}}));
    EXPECT_FALSE(isBrowseState({.children = {search, plain}}));
    EXPECT_FALSE(isBrowseState({.renderInfo = {{"search_result_type", "B"}, {"dynamic_menu", "true"}}}));
    EXPECT_TRUE(isBrowseState({.renderInfo = {{"search_result_type", "B"}, {"dynamic_menu", "1"}}}));

    const Categories menu =
        getDynamicCategoriesForNode({.renderInfo = {{"dynamic_menu_back", "7"}}, .children = {search, plain}});
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].renderInfo.value("dynamic_menu_id"), "7");
    EXPECT_EQ(menu[1].name, "plain");
}

TEST(Categories, KeepFilterItemsWithTheirNamesWhenOneNameIsFaulty) {
    const auto filters = getAdvancedFilters({.renderInfo = {{"advFilterCount", "2"},
                                                            {"advFilterName0", "faulty"},
                                                            {"advFilterItems0", "a|b"},
                                                            {"advFilterName1", "Language|lang"},
                                                            {"advFilterItems1", "English|en;x|y|z;Swedish"}}});
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].parameter, "lang");
    EXPECT_THAT(filters[0].items, ElementsAre(Pair("English", "en"), Pair("x", "y|z")));
}

TEST(EngineQuestion, TakesAnAnswerThatIsCutToTheBufferAtAWholeCharacter) {
    char target[] = "code";
    char buffer[bs::dll::messageInputSize + 1] = {};
    buffer[bs::dll::messageInputSize] = '!';
    bs::dll::MessageParam answer{"code", buffer};
    bs::dll::MessageParam question{.name = "Enter code", .value = target, .next = &answer};
    bs::dll::Message message{.params = &question};
    const std::optional<Prompt> prompt = readMsg(message);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->text, "Enter code");

    writeAnswer(message, *prompt, "");
    EXPECT_FALSE(answer.selected);
    writeAnswer(message, *prompt, std::string(158, 'a') + "éé");
    EXPECT_EQ(buffer, std::string(158, 'a'));
    EXPECT_TRUE(answer.selected);
    EXPECT_EQ(buffer[bs::dll::messageInputSize], '!');
}

TEST(EngineMessage, ALoginFailureSaysWhyAndOnlyARefusalSignsOut) {
    const struct {
        const char* code;
        const char* text;
        std::string shown;
        bool refused;
    } cases[] = {
        {"1", "Unknown reader.", "The user name or the password is wrong.\n\nUnknown reader.", true},
        {"0", nullptr, "The library did not accept the sign-in.", true},
        {"2", nullptr, "The library could not be reached, or did not answer in time.", false},
        // The engine's own words on an outage, which it gives only where it knows why.
        {"2", "The library stopped answering. Please check the connection and try again.",
         "The library stopped answering. Please check the connection and try again.", false},
        {"4", "This library service is not supported in this version.",
         "This library service is not supported in this version.", false},
    };
    for (const auto& [code, text, shown, refused] : cases) {
        bs::dll::MessageParam reason{.name = code};
        const bs::dll::Message message{.text = text, .kind = bs::dll::Message_FailedLogin, .params = &reason};
        const LoginFailure failure = loginFailureOf(message);
        EXPECT_EQ(failure.reason, shown) << code;
        EXPECT_EQ(failure.refused, refused) << code;
    }
}

} // namespace

} // namespace lq
