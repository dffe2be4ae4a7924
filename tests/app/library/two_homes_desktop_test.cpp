#include "app/library/catalogue.h"
#include "app/library/sync_service.h"
#include "support/book_builder.h"

#include <glibmm/miscutils.h>
#include <thread>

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

    /// As a file manager does: a second launch hands the file over, and the book opens.
    void addAndOpen(const std::filesystem::path& file, const std::string& firstWords) {
        outputOf({buildFolder() / "bin/lumenquill", file});
        seeContent(firstWords);
    }

    static bool comesToHeading(const std::string& heading) {
        return eventually([&] {
            return outputOf({"playerctl", "-p", "lumenquill", "metadata", "xesam:title"}) == heading;
        });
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
    EXPECT_TRUE(comesToHeading("Chapter 2"));
    press("alt+b");
    seeFocusOn("Dusk");
    quit();
}

TEST_F(TwoHomes, EachEditionOfATitleFollowsTheReaderToItselfAlone) {
    // The same title, author and language in two formats, added in one order at one home and in the other at the
    // second.
    const auto lyrics = [](const std::string& heading) {
        return TalkingBook{.title = "Lyrics",
                           .chapters = {{.phrases = {{heading, 0}, {"A phrase", 0}}},
                                        {.phrases = {{"The refrain", 0}, {"Another phrase", 0}}}}};
    };
    const auto older = folder.write("older.zip", lyrics("The older edition").daisy202().zipped());
    const auto newer = folder.write("newer.zip", lyrics("The newer edition").daisy3().zipped());
    SyncService sync;
    configuration += "[account]\nuser=ann\n[sync]\nurl=" + sync.url() + '\n';

    startIn("first");
    addAndOpen(older, "The older edition");
    press("ctrl+Down");
    ASSERT_TRUE(comesToHeading("The refrain"));
    press("ctrl+b");
    press("ctrl+w");
    seeFocusOn("Lyrics, Ann Author");
    addAndOpen(newer, "The newer edition");
    press("ctrl+w");
    seeFocusOn("Lyrics, Ann Author");

    startIn("second");
    const std::size_t placesAsked = sync.requestsTo("/setting/reading-position/");
    const std::size_t bookmarksAsked = sync.requestsTo("/setting/bookmarks/");
    addAndOpen(newer, "The newer edition");
    // The service holds the older edition's place and bookmark, which are not this edition's.
    ASSERT_TRUE(eventually([&] {
        return sync.requestsTo("/setting/reading-position/") > placesAsked &&
               sync.requestsTo("/setting/bookmarks/") > bookmarksAsked;
    }));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(comesToHeading("The newer edition"));
    press("ctrl+w");
    seeFocusOn("Lyrics, Ann Author");
    addAndOpen(older, "The older edition");
    EXPECT_TRUE(comesToHeading("The refrain"));
    press("alt+b");
    seeFocusOn("The refrain");
    quit();
}

} // namespace
