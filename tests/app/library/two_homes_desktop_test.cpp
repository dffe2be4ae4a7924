#include "app/library/catalogue.h"
#include "app/library/sync_service.h"
#include "support/book_builder.h"

#include <glibmm/checksum.h>
#include <glibmm/miscutils.h>
#include <regex>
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
        handOver(file);
        seeContent(firstWords);
    }

    static bool comesToHeading(const std::string& heading) {
        return eventually([&] {
            return outputOf({"playerctl", "-p", "lumenquill", "metadata", "xesam:title"}) == heading;
        });
    }

    /// The id of each book on a home's shelf, by its format, checked against the id that a peer derives from the
    /// stored fields: the digest of title, author, edition, language and format, each a netstring.
    std::map<std::string, std::string> editionsAt(const std::string& home) {
        std::map<std::string, std::string> ids;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / home)) {
            if (entry.path().filename() != "localcontent.db3")
                continue;
            const std::string stored = readFile(entry.path());
            const std::regex book("<book ([^>]*)/>"), attribute("(\\w+)=\"([^\"]*)\"");
            for (std::sregex_iterator it(stored.begin(), stored.end(), book), end; it != end; ++it) {
                std::map<std::string, std::string> field;
                const std::string attributes = (*it)[1];
                for (std::sregex_iterator at(attributes.begin(), attributes.end(), attribute); at != end; ++at)
                    field[(*at)[1]] = (*at)[2];
                std::string text;
                for (const char* name : {"title", "author", "edition", "language", "format"})
                    text += std::to_string(field[name].size()) + ':' + field[name] + ',';
                EXPECT_EQ(field["book_id"], Glib::Checksum::compute_checksum(Glib::Checksum::CHECKSUM_MD5, text));
                ids[field["format"]] = field["book_id"];
            }
        }
        return ids;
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
    seeFocusOn("Token");
    // The token field shows only that it holds the five letters of the token.
    seeContent("\u25CF\u25CF\u25CF\u25CF\u25CF");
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
    // On the wire, the older edition's place and bookmark go under the id that a peer derives from its file, and no
    // bookmark under the newer's.
    const auto ids = editionsAt("first");
    ASSERT_EQ(ids.size(), 2u);
    const std::string& olderId = ids.at("application/x-daisy202");
    const std::string newerId = ids.begin()->second == olderId ? ids.rbegin()->second : ids.begin()->second;
    EXPECT_GT(sync.uploadsTo("/setting/reading-position/" + olderId), 0u);
    EXPECT_GT(sync.uploadsTo("/setting/bookmarks/" + olderId), 0u);
    EXPECT_EQ(sync.uploadsTo("/setting/bookmarks/" + newerId), 0u);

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
    EXPECT_EQ(editionsAt("second"), ids);
}

} // namespace
