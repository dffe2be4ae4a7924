#include "app/library/catalogue.h"
#include "app/library/sync_service.h"

#include <glibmm/miscutils.h>

namespace {

using namespace test;

class TwoHomes : public CatalogueTest {
protected:
    void startIn(const std::string& home) {
        const auto token = folder.write(home + "/lumenquill/secrets/token-for-service-datasync", "token");
        permissions(token, std::filesystem::perms::owner_read);
        Glib::setenv("XDG_DATA_HOME", folder / home);
        start();
    }

    void downloadAndOpen() {
        startDownload("Volume 03");
        pressButton("Open Book");
        seeContent("The lamp");
    }
};

TEST_F(TwoHomes, ALibraryAPositionAndABookmarkFollowTheReader) {
    SyncService sync;
    addCatalogue({}, false);
    configuration += "[account]\nuser=ann\n[sync]\nurl=" + sync.url() + '\n';

    startIn("first");
    press("space");
    openBooks();
    downloadAndOpen();
    press("ctrl+Down");
    seeContent("The lamp went out.");
    press("ctrl+b");
    press("ctrl+w");
    seeFocusOn("Volume 03");

    // The library's password has followed too.
    startIn("second");
    // Leaving the book, releasing it and closing it each asked for the place to go, and it went once.
    EXPECT_EQ(sync.uploadsTo("/setting/reading-position/"), 1u);
    chooseFromSideMenu("Town Library");
    seeContent("**SET_TOKEN**");
    pressButton("Sign In");
    chooseRow("Fiction");
    chooseRow("All books");
    downloadAndOpen();
    EXPECT_TRUE(eventually([] {
        return outputOf({"playerctl", "-p", "lumenquill", "metadata", "xesam:title"}) == "Chapter 2";
    }));
    press("alt+b");
    seeFocusOn("Dusk");
    quit();
}

} // namespace
