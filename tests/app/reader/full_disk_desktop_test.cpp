#include "account/data_service.h"
#include "app/support/running_app.h"
#include "support/book_builder.h"
#include "support/small_disk.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <picojson.h>

namespace {

using test::eventually;
using test::RunningApp;

/// The bookmarks that a file of the bookmark folder keeps, as another reader of that file finds them.
std::vector<std::string> storedBookmarks(const std::filesystem::path& documents) {
    std::vector<std::string> ids;
    for (const auto& file : std::filesystem::recursive_directory_iterator(documents)) {
        if (!file.path().filename().string().starts_with("bm_"))
            continue;
        picojson::value stored;
        picojson::parse(stored, test::readFile(file.path()));
        for (const auto& [id, bookmark] : stored.get("bookmarks").get<picojson::object>())
            if (!bookmark.get("deleted").evaluate_as_boolean())
                ids.push_back(id);
    }
    return ids;
}

TEST(FullDisk, CostsTheReaderNoSettingAndSaysWhatCouldNotBeSavedAtOnce) {
    const test::TempFolder folder;
    const test::Epub epub{.chapters = {"<h1>Chapter 1</h1><p>The ship sailed.</p>"}};
    const std::filesystem::path book = folder.write("voyage.epub", epub.files().zipped());
    const test::SmallDisk disk(std::filesystem::path(g_get_home_dir()) / ".local/share/lumenquill", 4 << 20);
    if (!disk.available())
        GTEST_SKIP() << "No right to mount a file system";
    {
        RunningApp app(book);
        ASSERT_TRUE(app.comesToShow("The ship sailed."));
        ASSERT_TRUE(app.quit());
    }
    {
        lq::LQDataService seeded(disk.path() / "local.sqlite");
        seeded.getVoiceSettings().rate = 90;
        ASSERT_TRUE(seeded.saveContext());
    }

    disk.fill();
    {
        RunningApp app(book);
        ASSERT_TRUE(app.comesToShow("cannot read its settings"));
        ASSERT_TRUE(app.comesToShow("already in My Books"));
        // The book that is on the shelf, and then the notice of the settings.
        app.press("Return");
        ASSERT_TRUE(app.comesToShow("The ship sailed."));
        app.press("Return");
        ASSERT_TRUE(eventually([&] { return !app.shows("cannot read its settings"); }));

        app.press("ctrl+b");
        ASSERT_TRUE(app.comesToShow("The bookmark could not be saved"));
        app.press("Return");
        EXPECT_THAT(storedBookmarks(disk.path()), testing::IsEmpty());

        disk.makeRoom();
        EXPECT_TRUE(app.comesToShow("Your settings have been read again."));
        EXPECT_TRUE(app.shows("Everything that could not be saved before has now been saved."));
        ASSERT_TRUE(app.quit());
    }
    EXPECT_EQ(lq::LQDataService(disk.path() / "local.sqlite").getVoiceSettings().rate, 90);
    EXPECT_THAT(storedBookmarks(disk.path()), testing::SizeIs(1));
}

} // namespace
