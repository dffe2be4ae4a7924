#include "app/library/catalogue.h"
#include "app/library/sync_service.h"

#include <glibmm/miscutils.h>
#include <picojson.h>

namespace {

using namespace std::chrono_literals;
using namespace test;

class SlowSync : public CatalogueTest {
protected:
    SlowSync() {
        const auto token = home() / ".local/share/lumenquill/secrets/token-for-service-datasync";
        writeFile(token, "token");
        permissions(token, std::filesystem::perms::owner_read);
        addCatalogue({}, false);
        configuration += "[account]\nuser=ann\n[sync]\nurl=" + sync.url() + '\n';
    }

    static std::filesystem::path home() { return Glib::getenv("HOME"); }

    /// The places that the program keeps on disk for the reader.
    static std::vector<double> placesOnDisk() {
        picojson::value store;
        picojson::parse(store, readFile(home() / ".local/share/lumenquill/dataSync_ann.json"));
        std::vector<double> places;
        for (const auto& [book, place] : store.get("reading-position").get<picojson::object>())
            places.push_back(place.get("data").get<double>());
        return places;
    }

    static bool standsAt(const std::string& heading) {
        return eventually([&] {
            return outputOf({"playerctl", "-p", "lumenquill", "metadata", "xesam:title"}) == heading;
        });
    }

    void openFromMyBooks() {
        chooseFromSideMenu("My Books");
        chooseRow("Volume 03");
    }

    SyncService sync;
};

TEST_F(SlowSync, ALibraryBookReopensAtItsPlaceWhileTheServiceAnswersLateOrNever) {
    start();
    press("space");
    openBooks();
    startDownload("Volume 03");
    pressButton("Open Book");
    seeContent("The lamp");
    press("ctrl+Down");
    seeContent("The lamp went out.");
    press("ctrl+w");
    seeFocusOn("Volume 03");
    quit();
    ASSERT_EQ(sync.uploadsTo("/setting/reading-position/"), 1u);

    for (const bool answersLate : {true, false}) {
        const auto gate = std::make_shared<Gate>();
        sync.holdReplies(gate);
        start();
        openFromMyBooks();
        EXPECT_TRUE(standsAt("Chapter 2")) << "before the service answers";
        // While the answer is awaited, the reading screen stores the progress, every eleven seconds.
        std::this_thread::sleep_for(12s);
        EXPECT_THAT(placesOnDisk(), testing::Each(testing::Gt(0.4))) << answersLate;
        if (answersLate)
            gate->open();
        press("ctrl+w");
        seeFocusOn("Volume 03");
        quit();
        EXPECT_EQ(sync.uploadsTo("/setting/reading-position/"), 1u) << answersLate;
    }

    sync.holdReplies(nullptr);
    start();
    openFromMyBooks();
    EXPECT_TRUE(standsAt("Chapter 2"));
    EXPECT_THAT(placesOnDisk(), testing::Each(testing::Gt(0.4)));
}

} // namespace
