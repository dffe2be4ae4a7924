#include "app/library/catalogue.h"
#include "app/support/focus_mark.h"
#include "support/book_builder.h"

#include <giomm/appinfo.h>
#include <giomm/init.h>
#include <glibmm/miscutils.h>
#include <gmock/gmock.h>

#include <thread>

namespace {

using namespace test;
using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;
using Borrowing = CatalogueTest;

TEST_F(Borrowing, WithoutAProviderListManageLibrariesSaysSoAndWhy) {
    start();
    chooseFromSideMenu("Manage Libraries");
    seeFocusOn("No libraries to choose from");
    constexpr char why[] = "has not been given a list of libraries, or could not fetch it";
    hearWithFocus(why);
    press("Tab");
    seeFocusOn(why);
}

// The row of a library that has the focus is ringed at 3:1, so that it is told apart from the row that stays selected
// as the focus goes on to the menu button.
TEST_F(Borrowing, ManageLibrariesMarksTheFocusedRowApartFromTheSelection) {
    addCatalogue();
    start();
    chooseFromSideMenu("Manage Libraries");
    see("Town Library");
    // A cell of the table.
    std::optional<RunningApp::FocusInView> focus;
    ASSERT_TRUE(eventually([&] {
        return (focus = placeOfFocus()) && focus->view.contains(focus->focus) && focus->view.width > focus->focus.width;
    }));
    eventually([] { return false; }, 500ms);
    const RunningApp::Area row{focus->view.x, focus->focus.y, focus->view.width, focus->focus.height};
    const auto focused = pixelsOf(around(row));
    press("shift+Tab");
    ASSERT_TRUE(eventually([&] { return placeOfFocus() && placeOfFocus()->name == "Menu"; }));
    eventually([] { return false; }, 500ms);
    EXPECT_TRUE(marksItsFocus(pixelsOf(around(row)), focused, row)) << placeOfFocus()->name;
}

// In text ten times its size a library's name takes more lines rather than running off the screen: of two names that
// differ only in their last word, the longer draws clearly more where it is in sight.
TEST_F(Borrowing, InTheLargestTextALibrarysNameTakesMoreLines) {
    // In this order in the list, by their names as in the provider list.
    for (const char* name : {"Town Library Library Iiii", "Town Library Library Mmmm"})
        addLibrary({name, "external/opds2", server.url("/"), categoryJson("", "", {}, {})});
    setenv("GDK_DPI_SCALE", "10", 1);
    start();
    unsetenv("GDK_DPI_SCALE");
    chooseFromSideMenu("Manage Libraries");
    const RunningApp::Area screen{0, 0, 1280, 900};
    // What is drawn of the focused row where it is in sight, once the row has moved on from `after`.
    const auto inkOfRow = [&](int after) {
        std::optional<RunningApp::FocusInView> focus;
        EXPECT_TRUE(eventually([&] { return (focus = placeOfFocus()) && focus->focus.y != after; }));
        eventually([] { return false; }, 500ms);
        focus = placeOfFocus();
        if (!focus)
            return std::pair{0, after};
        EXPECT_EQ(focus->view.within(screen).width, focus->view.width) << "the list is wider than the screen";
        EXPECT_GE(focus->focus.y, focus->view.y) << "the top of the row is out of sight";
        const RunningApp::Area row{focus->view.x, focus->focus.y, focus->view.width, focus->focus.height};
        return std::pair{inkOf(row.within(focus->view).within(screen)), focus->focus.y};
    };
    press("Home");
    const auto [wide, first] = inkOfRow(-1);
    press("Down");
    const auto [narrow, second] = inkOfRow(first);
    EXPECT_GT(narrow, wide + wide / 10) << narrow << " against " << wide;
}

// In text ten times its size a library's switch stayed a box of 16 px beside a name of two lines of 150 px: whether
// the library was on could not be seen. The box grows with the text: switched, it changes by 2:1 a square of a third
// of the row's height at least.
TEST_F(Borrowing, InTheLargestTextALibrarysSwitchIsAsLargeAsItsText) {
    addCatalogue();
    setenv("GDK_DPI_SCALE", "10", 1);
    start();
    unsetenv("GDK_DPI_SCALE");
    chooseFromSideMenu("Manage Libraries");
    see("Town Library");
    std::optional<RunningApp::FocusInView> focus;
    ASSERT_TRUE(eventually([&] { return (focus = placeOfFocus()) && focus->focus.height > 0; }));
    eventually([] { return false; }, 500ms);
    focus = placeOfFocus();
    ASSERT_TRUE(focus);
    const RunningApp::Area row{focus->view.x, focus->focus.y, focus->view.width, focus->focus.height};
    const RunningApp::Area start{row.x, row.y, std::min(row.width, row.height), row.height};
    const auto on = pixelsOf(start);
    press("space");
    eventually([] { return false; }, 1s);
    const auto off = pixelsOf(start);
    ASSERT_EQ(on.size(), off.size());
    long changed = 0;
    for (std::size_t index = 0; index < on.size(); ++index)
        changed += contrast(on[index], off[index]) >= 2;
    const long side = row.height / 3;
    EXPECT_GE(changed, side * side) << "in a row " << row.height << " px high";
}

TEST_F(Borrowing, SwitchesALibraryOnBrowsesDownloadsAndReads) {
    server.on("GET", "/about", HttpReply{"Books for everyone."});
    addCatalogue({{"url_textonly", server.url("/about")}, {"website", "file:///etc/passwd"}}, false);
    start();
    press("space");
    press("Return");
    seeFocusOn("Books for everyone.");
    EXPECT_FALSE(isShowing("file://"));

    openBooks();
    moveTo("Volume 29", "Down");
    std::vector<std::string> pages;
    for (const HttpRequest& request : server.requests("/books"))
        pages.push_back(request.parameter("page"));
    EXPECT_THAT(pages, testing::ElementsAre("1", "2", "3"));

    press("Return");
    pressButton("Download");
    pressButton("Open Book");
    seeContent("The lamp was lit.");
    press("ctrl+w");
    seeFocusOn("Volume 29");
}

TEST_F(Borrowing, CoversPastTheirBoundAreNoCoversAndTheListStays) {
    addCatalogue();
    constexpr std::uint64_t tenGibibytes = std::uint64_t{10} << 30;
    HttpReply stated{std::string(1 << 20, 'x')};
    stated.repeat = tenGibibytes >> 20;
    HttpReply endless = stated;
    endless.withoutLength = true;
    files.on("GET", "/stated.jpg", stated);
    files.on("GET", "/endless.jpg", endless);
    std::string books;
    for (const char* volume : {"01", "02"}) {
        books += std::string(books.empty() ? "" : ",") + R"({"metadata":{"identifier":")" + volume +
                 R"(","title":"Volume )" + volume + R"(","author":"Ann Author"},"images":[{"href":")" +
                 files.url(volume == std::string("01") ? "/stated.jpg" : "/endless.jpg") + R"("}]})";
    }
    server.on("GET", "/books", HttpReply{R"({"publications":[)" + books + "]}"});
    start();
    openBooks();
    ASSERT_TRUE(eventually([&] { return files.requests("/endless.jpg").size() == 1; }));
    moveTo("Volume 02", "Down");
    press("Return");
    see("Book Information");
    // Taken whole, either cover would have filled gigabytes within these seconds, and then ended the program.
    std::this_thread::sleep_for(3s);
    const std::string status = readFile("/proc/" + std::to_string(pid()) + "/status");
    const std::size_t peak = status.find("VmHWM:");
    ASSERT_NE(peak, std::string::npos);
    EXPECT_LT(std::stoll(status.substr(peak + 6)), std::int64_t{1} << 20) << "kB at the most";
}

TEST_F(Borrowing, ARefusedReturnIsNotShownAsDone) {
    addCatalogue();
    server.on("DELETE", "/opds2/7", HttpReply::withStatus(403));
    start();
    chooseFromSideMenu("Town Library");
    signInWithToken("token");
    chooseRow("My loans");
    chooseRow("Volume 07");
    pressButton("Return Book");
    pressButton("Yes");
    acknowledge("did not take the book back");

    server.on("DELETE", "/opds2/7", HttpReply{});
    server.on("GET", "/issued", HttpReply{R"({"metadata": {"title": "My loans"}, "publications": []})"});
    pressButton("Return Book");
    pressButton("Yes");
    seeFocusOn("No books found");
    EXPECT_EQ(server.requests("/opds2/7").size(), 2);
}

TEST_F(Borrowing, ALinkGoesToTheBrowserAndItsDetailsStay) {
    Gio::init();
    const auto opened = folder / "opened";
    const auto browser = folder.write("browser", "printf %s \"$1\" >\"$0.new\" && mv \"$0.new\" " + opened.string());
    Gio::AppInfo::create_from_commandline("sh " + browser.string(), "Browser", Gio::APP_INFO_CREATE_SUPPORTS_URIS)
        ->set_as_default_for_type("x-scheme-handler/http");
    addCatalogue();
    const std::string guide = server.url("/guide");
    server.on("GET", "/books",
              HttpReply{R"({"publications":[{"metadata":{"identifier":"1","title":"Web Guide"},"links":[)"
                        R"({"rel":"http://opds-spec.org/acquisition","type":"application/hyperlink","href":")" +
                        guide + "\"}]}]}"});
    start();
    chooseFromSideMenu("Town Library");
    signInWithToken("token");
    chooseRow("Fiction");
    chooseRow("All books");
    chooseRow("Web Guide");
    pressButton("Open Book");
    ASSERT_TRUE(eventually([&] { return exists(opened); }));
    EXPECT_EQ(readFile(opened), guide);
    EXPECT_TRUE(isShowing("Book Information"));
}

TEST_F(Borrowing, TheAdvancedFilterReachesTheEngineAndOutlastsTheScreen) {
    addCatalogue();
    Glib::setenv("LD_PRELOAD", buildFolder() / "tests/libsearch_spy.so");
    Glib::setenv("ASAN_OPTIONS", Glib::getenv("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    start();
    Glib::unsetenv("LD_PRELOAD");
    chooseFromSideMenu("Town Library");
    signInWithToken("token");
    see("Fiction");
    moveTo("Search this library", "Tab");
    enter("owls");
    seeFocusOn("Volume 01");
    EXPECT_EQ(server.requests("/books").at(0).parameter("query"), "owls");

    pressButton("Advanced Search");
    chooseRow("Language");
    chooseRow("Swedish");
    seeFocusOn("Language");
    pressButton("Save");
    EXPECT_TRUE(eventually([&] { return log().find("page 1 filter [lang=sv]") != std::string::npos; }));
    seeFocusOn("Volume 01");
    pressButton("Back");
    see("Fiction");
    see("Filter: Swedish");
}

TEST_F(Borrowing, AnAbortedAndABrokenDownloadCanBothBeRetried) {
    addCatalogue();
    const auto gate = std::make_shared<Gate>();
    HttpReply broken = bookFile("Volume 02");
    broken.gate = gate;
    broken.cutAfter = 100;
    files.on("GET", "/file/1", HttpReply::silence());
    files.on("GET", "/file/2", broken);
    start();
    openBooks();
    startDownload("Volume 01");
    see("Cancel Download");
    pressButton("Back");
    startDownload("Volume 02");
    see("Cancel Download");
    pressButton("Back");

    moveTo("Volume 01", "Up");
    press("Return");
    pressButton("Cancel Download");
    seeNo("Cancel Download");
    pressButton("Back");
    chooseRow("Volume 02");
    see("Cancel Download");
    gate->open();
    seeFocusOn("The download broke off after 100 of");
    pressButton("Back");
    see("Download");
    pressButton("Back");
    seeFocusOn("Volume 02");
    seeNo("Downloading");
    moveTo("Volume 01", "Up");

    // The second time, the first volume comes from another host, as from a content delivery network.
    HttpServer elsewhere;
    elsewhere.on("GET", "/volume", bookFile("Volume 01"));
    std::string there = elsewhere.url("/volume");
    there.replace(there.find("127.0.0.1"), std::string_view("127.0.0.1").size(), "localhost");
    files.on("GET", "/file/1", HttpReply{.status = 308, .headers = {{"Location", there}}});
    files.on("GET", "/file/2", bookFile("Volume 02"));
    for (const std::string number : {"1", "2"}) {
        startDownload("Volume 0" + number);
        see("Open Book");
        pressButton("Back");
    }
    EXPECT_EQ(elsewhere.requests().size(), 1);
}

TEST_F(Borrowing, ABookCutShortOrDamagedIsExplainedAndOnceDownloadedWholeIsListedOnceAndOpens) {
    addCatalogue();
    const std::string first = bookFile("Volume 01").body;
    const std::string second = bookFile("Volume 02").body;
    std::string publications;
    for (const auto& [number, file] : {std::pair{"1", first}, {"2", second}}) {
        publications += std::string(publications.empty() ? "" : ",") + R"({"metadata":{"identifier":")" + number +
                        R"(","title":"Volume 0)" + number + R"(","author":"Ann Author"},"links":[{"rel":)" +
                        R"("http://opds-spec.org/acquisition","type":"application/epub+zip","href":")" +
                        files.url("/file/") + number + R"(","x-download-size-in-bytes":)" +
                        std::to_string(file.size()) + "}]}";
    }
    server.on("GET", "/books", HttpReply{R"({"publications":[)" + publications + "]}"});
    files.on("GET", "/file/1", HttpReply{.body = first.substr(0, first.size() / 2), .withoutLength = true});
    std::string damaged = second;
    damaged.replace(damaged.size() - 40, 40, 40, '\0');
    files.on("GET", "/file/2", HttpReply{damaged});
    start();
    openBooks();

    for (const auto& [title, told] :
         {std::pair{"Volume 01", "The download broke off after"}, {"Volume 02", "The downloaded book is damaged"}}) {
        startDownload(title);
        seeFocusOn(told);
        pressButton("Back");
        see("Download");
        pressButton("Back");
    }
    chooseFromSideMenu("My Books");
    seeNo("on this device");

    files.on("GET", "/file/1", HttpReply{.body = first, .withoutLength = true});
    files.on("GET", "/file/2", HttpReply{second});
    chooseFromSideMenu("Town Library");
    chooseRow("Fiction");
    chooseRow("All books");
    for (const char* title : {"Volume 01", "Volume 02"}) {
        startDownload(title);
        see("Open Book");
        pressButton("Back");
    }
    chooseFromSideMenu("My Books");
    see("Volume 01, Ann Author, on this device, EPUB");
    see("Volume 02, Ann Author, on this device, EPUB");
    // The list shows a title once however often it is listed, so the library's own file is counted.
    std::vector<std::string> listed;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Glib::getenv("HOME"))) {
        const std::string text = entry.path().filename() == "localcontent.db3" ? readFile(entry.path()) : "";
        for (std::size_t at = text.find(" title=\""); at != std::string::npos; at = text.find(" title=\"", at + 1))
            listed.push_back(text.substr(at + 8, text.find('"', at + 8) - at - 8));
    }
    EXPECT_THAT(listed, testing::UnorderedElementsAre("Volume 01", "Volume 02"));
    chooseRow("Volume 02, Ann Author");
    seeContent("The lamp was lit.");
}

TEST_F(Borrowing, TwoBooksOfOneTitleAreListedApartAndEachOpensItsOwnFile) {
    // Title and author make a book's id, so the two volumes share it; only the library's own ids tell them apart.
    addCatalogue();
    const std::vector<std::string> openings{"The first volume begins.", "The second volume begins."};
    std::string publications;
    for (std::size_t volume = 0; volume < openings.size(); ++volume) {
        const std::string id = "vol-" + std::to_string(volume + 1);
        publications += std::string(publications.empty() ? "" : ",") + R"({"metadata":{"identifier":")" + id +
                        R"(","title":"Poems","author":"Ann Author"},"links":[{"rel":)" +
                        R"("http://opds-spec.org/acquisition","type":"application/epub+zip","href":")" +
                        files.url("/file/" + id) + "\"}]}";
        const Epub book{.title = "Poems", .chapters = {"<h1>Poems</h1><p>" + openings[volume] + "</p>"}};
        files.on("GET", "/file/" + id, HttpReply{book.files().zipped()});
    }
    server.on("GET", "/books", HttpReply{R"({"publications":[)" + publications + "]}"});
    start();
    chooseFromSideMenu("Town Library");
    signInWithToken("token");
    chooseRow("Fiction");
    chooseRow("All books");

    for (const std::string& opening : openings) {
        if (opening != openings.front())
            press("Down");
        seeFocusOn("Poems, Ann Author, online");
        press("Return");
        pressButton("Download");
        see("Open Book");
        pressButton("Back");
        // The row that was chosen is the one that now has the file, and it opens that file.
        seeFocusOn("Poems, Ann Author, on this device");
        press("Return");
        pressButton("Open Book");
        seeContent(opening);
        press("ctrl+w");
        seeFocusOn("Poems, Ann Author, on this device");
    }
    for (const char* file : {"/file/vol-1", "/file/vol-2"})
        EXPECT_EQ(files.requests(file).size(), 1) << file;

    // Which volume comes first is the list's own affair; each row opens its own, and the row just read keeps the
    // cursor.
    chooseFromSideMenu("My Books");
    std::vector<std::string> opened;
    for (const char* key : {"", "Down", ""}) {
        if (*key)
            press(key);
        seeFocusOn("Poems, Ann Author, on this device, EPUB");
        press("Return");
        opened.push_back(seeContentOf(openings));
        press("ctrl+w");
    }
    EXPECT_THAT(opened, testing::ElementsAre(opened.at(0), Not(opened.at(0)), opened.at(1)));
}

TEST_F(Borrowing, SignsInAfterAWrongPasswordChoosesAGroupAndSignsOut) {
    addLibrary({"School Library", "external/dyn_load2learn", server.url(),
                categoryJson("Books", "", {{"search_result_type", "B"}, {"type", "search_result"}},
                             {categoryJson("Find", "", {{"default_search", "1"}, {"type", "search_result"}})})});
    configuration += "l2l_site_url=" + server.url("") + '\n';
    const std::map<std::string, std::string> replies{
        {"do_login", R"({"PHPSESSID":"session"})"},
        {"do_simple_search", R"({"search_results":{"rows":[{"caption_usi":"u1","title":"Owls","type":"Epub"}]}})"},
        {"get_download_details",
         R"({"download_details":{"title":"Owls","type":"Epub","groups":{"4":"Year four","5":"Year five","6":"Year six"}}})"},
        {"do_purchase", R"({"download_url":")" + server.url("/owls") + "\"}"},
    };
    // The groups come with the details, which are still on their way when the reader asks for the download.
    const auto details = std::make_shared<Gate>();
    server.on("POST", "/api/api_actions.php", [replies, details](const HttpRequest& request) {
        if (request.field("action") == "do_login" && request.field("password") != "open-sesame")
            return HttpReply{R"({"error":"Unknown password"})"};
        HttpReply reply{replies.contains(request.field("action")) ? replies.at(request.field("action")) : "{}"};
        if (request.field("action") == "get_download_details")
            reply.gate = details;
        return reply;
    });
    server.on("GET", "/owls", bookFile("Owls"));

    start();
    chooseFromSideMenu("School Library");
    seeFocusOn("User name");
    // The field to fill in takes the focus once the alert has been closed, and not also before it opens: a screen
    // reader would say the field, the alert, and the field again.
    for (const auto& [field, why] : {std::pair{"User name", "Please enter your user name"}, {"Password", "Unknown"}}) {
        std::optional<EventNames> focus;
        if (std::string_view(field) == "User name") {
            moveTo("Sign In", "Tab");
            std::this_thread::sleep_for(500ms);
            focus.emplace("object:state-changed:focused");
            press("Return");
        } else {
            seeFocusOn("User name");
            enter("ann");
            seeFocusOn(field);
            type("guess");
            std::this_thread::sleep_for(500ms);
            focus.emplace("object:state-changed:focused");
            press("Return");
        }
        see(why);
        EXPECT_EQ(focus->count(field), 0) << field;
        acknowledge(why);
        seeFocusOn(field);
    }
    enter("open-sesame");
    see("Search this library");

    // The password is remembered.
    start();
    chooseFromSideMenu("School Library");
    see("Search this library");
    moveTo("Search this library", "Tab");
    enter("owls");
    startDownload("Owls");
    details->open();
    chooseRow("Year five");
    see("Open Book");
    EXPECT_THAT(server.requests("/api/api_actions.php"),
                testing::Contains(testing::Field(&HttpRequest::body, HasSubstr("group_id=5"))));

    pressButton("Back");
    pressButton("Sign Out");
    see("sign out of School Library?\nann");
    press("Return");
    seeFocusOn("User name");
    EXPECT_THAT(log(), Not(HasSubstr("open-sesame")));
}

} // namespace

// A catalogue that turns the reader's token down in answer to a search has signed the reader out. That is said, and the
// sign-in offered, rather than a failed search; and what is no refusal of the reader still fails the search.
TEST_F(Borrowing, ASearchThatTheLibraryTurnsDownSaysTheReaderIsSignedOutAndOffersTheSignIn) {
    addCatalogue();
    const auto refused = [](int status) {
        HttpReply reply = HttpReply::withStatus(status);
        reply.headers.emplace_back("WWW-Authenticate", R"(Bearer error="invalid_token")");
        return reply;
    };
    const std::pair<std::string, HttpReply> answers[] = {
        {"401", refused(401)},
        {"403", refused(403)},
        {"503", HttpReply::withStatus(503)},
    };
    start();
    chooseFromSideMenu("Town Library");
    signInWithToken("token");
    std::string token = "token";
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        server.on("GET", "/books", answer);
        see("Fiction");
        moveTo("Search this library", "Tab");
        enter("owls");
        ASSERT_FALSE(server.requests("/books").empty());
        EXPECT_EQ(server.requests("/books").back().header("Authorization"), "Bearer " + token);
        if (name == "503") {
            acknowledge("could not carry out this search");
            seeFocusOn("Search failed");
            continue;
        }
        see("Town Library has signed you out. Sign in again to go on.");
        seeNo("Search failed");
        // The token that the catalogue turned down is void: it is asked for, and a new one taken.
        server.on("GET", "/", [name](const HttpRequest& request) {
            return request.header("Authorization") == "Bearer " + name ? HttpReply{R"({"publications":[]})"}
                                                                       : HttpReply::withStatus(401);
        });
        pressButton("Sign In");
        acknowledge("did not accept the token");
        chooseFromSideMenu("Town Library");
        signInWithToken(token = name);
    }
}

// An empty field of the sign-in shows what it takes, in the words of its caption.
TEST_F(Borrowing, EachSignInFieldShowsItsCaptionWhileItIsEmpty) {
    addCatalogue();
    addLendingLibrary();
    start();
    chooseFromSideMenu("Town Library");
    seeFocusOn("Token");
    EXPECT_EQ(placeholderOfFocus(), "Token");
    chooseFromSideMenu("Lending Library");
    for (const auto& [key, field] : {std::pair{"", "User name"}, {"Tab", "Password"}}) {
        if (*key)
            press(key);
        seeFocusOn(field);
        EXPECT_EQ(placeholderOfFocus(), field);
    }
}
