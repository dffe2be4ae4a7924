#include "app/support/focus_mark.h"
#include "app/support/keyboard_reader.h"
#include "support/daisy_online_service.h"

#include <glibmm/miscutils.h>
#include <gmock/gmock.h>

namespace {

using namespace test;
using testing::IsEmpty;
using testing::Not;

/// What a library says of itself, beside its books: its banner, its website, its messages and its notices.
class LibraryPages : public KeyboardReaderTest {
protected:
    LibraryPages() {
        server.on("GET", "/banner.png", HttpReply{readFile(sourceFolder() / "app/resources/currentBookLarge.png")});
    }

    /// A DAISY Online library whose one loan is "Tones".
    void addTalkingLibrary(const std::string& name, const std::string& id = {}) {
        service.items["tones"] = {.title = "Tones"};
        service.lists["issued"] = {"tones"};
        const std::string loans = categoryJson("My loans", "issued", {{"search_result_type", "B"}});
        addLibrary({.name = name,
                    .implementationId = "external/dodp",
                    .url = service.url(),
                    .rootCategory = categoryJson("", "",
                                                 {{"category_banner_image", server.url("/banner.png")},
                                                  {"guide_banner_image", server.url("/banner.png")},
                                                  {"website", "https://library.example.org/help"}},
                                                 {loans, categoryJson("More", "new", {})}),
                    .id = id});
    }

    DaisyOnlineService service;
};

TEST_F(LibraryPages, TheLibrarysMessageComesWithItsNameItsBannerAndItsWebsite) {
    addTalkingLibrary("Talking Library");
    service.on("getContentResources", soap::fault("invalidOperation", "Your loan has ended"));
    start();
    openStreamedLoan("Talking Library", service.password, "Tones");

    seeFocusOn("Your loan has ended");
    see("Message from Talking Library");
    see("If you need help, please contact the library.");
    see("https://library.example.org/help");
    EXPECT_THAT(server.requests("/banner.png"), Not(IsEmpty()));
    pressButton("Back");
    see("Tones");
}

// Manage Libraries has a column for banners only once one has come, and then it shows.
TEST_F(LibraryPages, ManageLibrariesShowsALibrarysBannerBesideItsNameOnceItHasCome) {
    addTalkingLibrary("Talking Library");
    const auto banner = std::make_shared<Gate>();
    HttpReply late{readFile(sourceFolder() / "app/resources/currentBookLarge.png")};
    late.gate = banner;
    server.on("GET", "/banner.png", late);
    start();
    see("Talking Library");
    std::optional<RunningApp::FocusInView> focus;
    ASSERT_TRUE(eventually([&] { return (focus = placeOfFocus()) && focus->view.width > 0; }));
    const RunningApp::Area row{focus->view.x, focus->focus.y, focus->view.width, focus->focus.height};
    const RunningApp::Area end{row.x + row.width * 2 / 3, row.y, row.width / 3, row.height};
    const int without = inkOf(end);
    banner->open();
    EXPECT_TRUE(eventually([&] { return inkOf(end) > without + end.height * 4; })) << without << ", " << inkOf(end);
}

TEST_F(LibraryPages, TheClosingLibraryIsAnnouncedOnceARun) {
    addTalkingLibrary("Old Library", "991e49b6-d1be-4425-95db-2527767b98ff");
    configuration += "[libraries]\nannounce_closing=true\n";
    start();
    chooseFromSideMenu("Old Library");
    acknowledge("This library's service is closing");
    seeFocusOn("User name");
    chooseFromSideMenu("My Books");
    chooseFromSideMenu("Old Library");
    seeFocusOn("User name");
    EXPECT_FALSE(isShowing("is closing"));
}

TEST_F(LibraryPages, InSwedishManageLibrariesOffersTheNationalServices) {
    addTalkingLibrary("Legimus", "771e94c0-4d42-50f5-8f96-0800200c9a66");
    Glib::setenv("LANGUAGE", "sv");
    start();
    Glib::unsetenv("LANGUAGE");
    see("Sign in to your library");
    // This one is not in the provider list.
    pressButton("MTM Taltidningar");
    acknowledge("connection");

    pressButton("Legimus");
    signIn("ann", service.password);
    see("My Books");
    EXPECT_THAT(service.calls("logOn"), Not(IsEmpty()));
}

} // namespace
