#include "account/data_service.h"
#include "app/support/running_app.h"
#include "app/support/stored_bookmarks.h"
#include "support/book_builder.h"
#include "support/small_disk.h"

#include <gmock/gmock.h>

#include <thread>

#include <sys/mount.h>

namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::RunningApp;
using test::slowed;
using test::storedBookmarks;

constexpr char question[] = "Quit and lose what is not saved?";
constexpr char notSaved[] = "The bookmark could not be saved";
/// What every notice of something not saved says, and the question does not.
constexpr char anyNotice[] = "Until then it is lost if Lumenquill ends.";

/// As a reader does, Return again until the notice that shows `text` has gone, as a key pressed while a window closes
/// or opens is lost. False when it stays.
bool answeredUntilGone(RunningApp& app, const std::string& text) {
    return eventually([&] {
        if (app.shows(text)) {
            app.press("Return");
            std::this_thread::sleep_for(slowed(500ms));
        }
        return !app.shows(text);
    });
}

/// A book on a small disk that the program has used once, with a setting stored.
class FullDisk : public testing::Test {
protected:
    void SetUp() override {
        if (!disk.available())
            GTEST_SKIP() << "No right to mount a file system";
        {
            RunningApp app(book);
            ASSERT_TRUE(app.comesToShow("The ship sailed."));
            ASSERT_TRUE(app.quit());
        }
        lq::LQDataService seeded(disk.path() / "local.sqlite");
        seeded.getVoiceSettings().rate = 90;
        ASSERT_TRUE(seeded.saveContext());
    }

    enum class Filled { BeforeStart, AfterStart };
    /// How far the bookmark comes: to its notice answered, to its notice shown, or not even made.
    enum class Bookmark { NoticeAnswered, NoticeShown, NotMade };

    /// Opens the book on a full disk, with a bookmark that could not be saved.
    std::unique_ptr<RunningApp> openWithBookmarkWaiting(Filled filled = Filled::BeforeStart,
                                                        Bookmark bookmark = Bookmark::NoticeAnswered) {
        const auto step = [&](bool done, const char* what) {
            if (!done)
                ADD_FAILURE() << "Never came: " << what;
            return done;
        };
        if (filled == Filled::BeforeStart)
            disk.fill();
        auto app = std::make_unique<RunningApp>(book);
        // The book that is on the shelf, and the notice of the settings, whichever comes first.
        std::vector<std::string> notices{"already in My Books"};
        if (filled == Filled::BeforeStart)
            notices.emplace_back("cannot read its settings");
        const auto shown = [&] { return std::ranges::count_if(notices, [&](auto& text) { return app->shows(text); }); };
        if (!step(eventually([&] { return shown() == std::ssize(notices); }), "the notices"))
            return nullptr;
        // As a reader does, Return again until one has gone, as a key pressed while a window closes or opens is lost.
        for (auto left = std::ssize(notices); left > 0; --left) {
            const bool answered = eventually([&] {
                if (shown() >= left) {
                    app->press("Return");
                    std::this_thread::sleep_for(slowed(500ms));
                }
                return shown() < left;
            });
            if (!step(answered, "an answer"))
                return nullptr;
        }
        if (!step(app->comesToShow("The ship sailed."), "the book"))
            return nullptr;
        if (filled == Filled::AfterStart)
            disk.fill();
        if (bookmark == Bookmark::NotMade)
            return app;
        app->press("ctrl+b");
        if (!step(app->comesToShow(notSaved), "the notice of the bookmark"))
            return nullptr;
        if (bookmark == Bookmark::NoticeShown)
            return app;
        // Whichever window had the keys as the notice came.
        if (!step(answeredUntilGone(*app, notSaved), "the notice's end"))
            return nullptr;
        return app;
    }

    const test::TempFolder folder;
    const std::filesystem::path book =
        folder.write("voyage.epub", test::Epub{.chapters = {"<h1>Chapter 1</h1><p>The ship sailed.</p>",
                                                            "<h1>Chapter 2</h1><p>A storm came.</p>",
                                                            "<h1>Chapter 3</h1><p>They reached land.</p>"}}
                                        .files()
                                        .zipped());
    const test::SmallDisk disk{test::programData(), 4 << 20};
};

TEST_F(FullDisk, CostsTheReaderNoSettingAndSaysWhatCouldNotBeSavedAtOnce) {
    {
        const std::unique_ptr<RunningApp> opened = openWithBookmarkWaiting();
        ASSERT_TRUE(opened);
        RunningApp& app = *opened;
        EXPECT_THAT(storedBookmarks(disk.path()), testing::IsEmpty());

        disk.makeRoom();
        EXPECT_TRUE(app.comesToShow("Your settings have been read again."));
        EXPECT_TRUE(app.shows("Everything that could not be saved before has now been saved."));
        ASSERT_TRUE(app.quit());
    }
    EXPECT_EQ(lq::LQDataService(disk.path() / "local.sqlite").getVoiceSettings().rate, 90);
    EXPECT_THAT(storedBookmarks(disk.path()), testing::SizeIs(1));
}

TEST_F(FullDisk, AQuitWhileABookmarkWaitsAsksFirstAndGoesBackByDefault) {
    const std::unique_ptr<RunningApp> opened = openWithBookmarkWaiting();
    ASSERT_TRUE(opened);
    RunningApp& app = *opened;
    const auto asks = [&] {
        EXPECT_TRUE(app.comesToShow(question));
        EXPECT_TRUE(app.shows("If Lumenquill quits now, this is lost:") && app.shows("a change to your bookmarks"));
        EXPECT_TRUE(eventually([&] { return app.selected() == "Go back"; })) << app.selected();
        return !testing::Test::HasFailure();
    };
    const auto wentBack = [&] {
        return eventually([&] { return !app.shows(question); }) && app.shows("The ship sailed.");
    };

    app.press("ctrl+q");
    ASSERT_TRUE(asks());
    app.press("Return");
    ASSERT_TRUE(wentBack());

    // The window's close asks the same.
    app.press("alt+F4");
    ASSERT_TRUE(asks());
    app.press("Escape");
    ASSERT_TRUE(wentBack());

    app.press("ctrl+q");
    ASSERT_TRUE(asks());
    app.press("Left");
    ASSERT_TRUE(eventually([&] { return app.selected() == "Quit anyway"; }));
    app.press("Return");
    EXPECT_TRUE(app.endsWell());
}

TEST_F(FullDisk, AQuitSoonAfterAMoveWaitsForItsWriteAndAsksUntilThePlaceIsSaved) {
    const auto reopened = [&](const std::string& heading) {
        auto app = std::make_unique<RunningApp>(book);
        EXPECT_TRUE(app->comesToShow("already in My Books"));
        app->press("Return");
        EXPECT_TRUE(eventually([&] { return app->nowPlaying() == heading; })) << app->nowPlaying();
        // The window has the keyboard again, and what that writes is on the disk.
        EXPECT_TRUE(eventually([&] { return app->activeWindow().ends_with("Lumenquill"); })) << app->activeWindow();
        std::this_thread::sleep_for(slowed(1s));
        return app;
    };
    // The writes of the move fail within the quit, which knew of no failure when it was asked for. Each round opens
    // where the move of the round before was saved.
    for (const auto& [delay, heading] : {std::pair{300ms, "Chapter 1"}, {800ms, "Chapter 2"}}) {
        const std::unique_ptr<RunningApp> app = reopened(heading);
        disk.fill();
        app->press("ctrl+Down");
        std::this_thread::sleep_for(delay);
        app->press("ctrl+q");
        EXPECT_TRUE(app->comesToShow(question)) << delay.count();
        EXPECT_TRUE(app->shows("where you are in your books")) << delay.count();
        EXPECT_TRUE(eventually([&] { return app->selected() == "Go back"; })) << app->selected();
        // Once the place is saved, nothing would be lost, and the quit goes on.
        disk.makeRoom();
        EXPECT_TRUE(app->endsWell()) << delay.count();
    }
    // With room on the disk, a quit just as soon asks nothing.
    {
        const std::unique_ptr<RunningApp> app = reopened("Chapter 3");
        app->press("ctrl+Up");
        std::this_thread::sleep_for(300ms);
        app->press("ctrl+q");
        EXPECT_TRUE(app->endsWell());
    }
    reopened("Chapter 2");
}

TEST_F(FullDisk, TheEndOfTheSessionAsksNothingAndSavesWhatItCan) {
    for (const Filled filled : {Filled::BeforeStart, Filled::AfterStart}) {
        const std::unique_ptr<RunningApp> opened = openWithBookmarkWaiting(filled);
        ASSERT_TRUE(opened);
        // With all that waits still waiting, as the disk stays full, the program ends well.
        EXPECT_TRUE(opened->quit());
        disk.makeRoom();
    }
    {
        const std::unique_ptr<RunningApp> opened = openWithBookmarkWaiting();
        ASSERT_TRUE(opened);
        // Room comes as the session ends.
        disk.makeRoom();
        EXPECT_TRUE(opened->quit());
    }
    EXPECT_THAT(storedBookmarks(disk.path()), testing::SizeIs(1));
}

/// The quit's question, listing what would be lost, with the focus on going back; and no notice beside it.
void expectQuestion(RunningApp& app, const std::vector<std::string>& lost, const std::string& when) {
    EXPECT_TRUE(app.comesToShow(question)) << when;
    EXPECT_TRUE(eventually([&] { return std::ranges::all_of(lost, [&](auto& what) { return app.shows(what); }); }))
        << when;
    EXPECT_TRUE(eventually([&] { return app.selected() == "Go back"; })) << when << ": " << app.selected();
    EXPECT_FALSE(app.shows(anyNotice)) << when;
}

TEST_F(FullDisk, ANoticeOnTheScreenGivesWayToTheQuitsQuestion) {
    const std::pair<const char*, void (*)(RunningApp&)> ways[] = {
        {"Ctrl+Q", [](RunningApp& app) { app.press("ctrl+q"); }},
        {"the window's close", [](RunningApp& app) { app.closeMainWindow(); }},
    };
    for (const auto& [way, quit] : ways) {
        disk.makeRoom();
        const std::unique_ptr<RunningApp> opened = openWithBookmarkWaiting(Filled::AfterStart, Bookmark::NoticeShown);
        ASSERT_TRUE(opened) << way;
        RunningApp& app = *opened;
        quit(app);
        expectQuestion(app, {"a change to your bookmarks"}, way);
        // Back in the book, the notice that the quit closed stays closed, and a quit asks again.
        app.press("Return");
        EXPECT_TRUE(eventually([&] { return !app.shows(question); })) << way;
        std::this_thread::sleep_for(slowed(500ms));
        EXPECT_FALSE(app.shows(notSaved)) << way;
        quit(app);
        expectQuestion(app, {"a change to your bookmarks"}, way);
        app.press("Left");
        app.press("Return");
        EXPECT_TRUE(app.endsWell()) << way;
    }
}

TEST_F(FullDisk, ANoticeThatArisesAsTheQuitAsksJoinsItsListAndLeavesTheFocusOnGoBack) {
    // The setting's notice comes before the question, with it or after it.
    for (const auto delay : {0ms, 100ms, 1000ms}) {
        disk.makeRoom();
        const std::unique_ptr<RunningApp> opened = openWithBookmarkWaiting(Filled::AfterStart);
        ASSERT_TRUE(opened) << delay.count();
        RunningApp& app = *opened;
        // Faster speech, which is saved at once.
        app.press("ctrl+plus");
        std::this_thread::sleep_for(delay);
        app.press("ctrl+q");
        const std::string when = std::to_string(delay.count()) + " ms";
        expectQuestion(app, {"a change to your bookmarks", "a setting that you changed"}, when);
        std::this_thread::sleep_for(slowed(1500ms));
        EXPECT_EQ(app.selected(), "Go back") << when;
        EXPECT_FALSE(app.shows(anyNotice)) << when;
        EXPECT_TRUE(app.quit()) << when;
    }
}

TEST_F(FullDisk, AMenuOpenedJustBeforeANoticeKeepsItsKeys) {
    disk.makeRoom();
    const std::unique_ptr<RunningApp> opened = openWithBookmarkWaiting(Filled::AfterStart, Bookmark::NotMade);
    ASSERT_TRUE(opened);
    RunningApp& app = *opened;
    // The keys go to the book, not to the notice of the start that is still closing.
    ASSERT_TRUE(eventually([&] { return app.activeWindow().ends_with("Lumenquill"); })) << app.activeWindow();
    // The notice of the move, whose place is written later, arises while the menu is open, and waits.
    app.press("ctrl+Down");
    app.press("F10");
    EXPECT_TRUE(eventually([&] { return app.selected() == "File"; })) << app.selected();
    std::this_thread::sleep_for(slowed(1500ms));
    app.press("Up");
    EXPECT_TRUE(eventually([&] { return app.selected() == "Quit"; })) << app.selected();
    app.press("Return");
    expectQuestion(app, {"where you are in your books"}, "Quit in the menu");
    app.press("Escape");
    EXPECT_TRUE(eventually([&] { return !app.shows(question); }));
    std::this_thread::sleep_for(slowed(500ms));
    EXPECT_FALSE(app.shows(notSaved));
    EXPECT_TRUE(app.quit());
}

} // namespace

TEST_F(FullDisk, ATextSizeThatCouldNotBeSavedIsAskedOfAtTheQuitAndSavedAsRoomReturns) {
    disk.makeRoom();
    const std::filesystem::path settings = disk.path() / "settings_.json";
    const auto stored = [&] { return std::filesystem::exists(settings) ? test::readFile(settings) : std::string(); };
    const std::string before = stored();
    const std::unique_ptr<RunningApp> opened = openWithBookmarkWaiting(Filled::AfterStart, Bookmark::NotMade);
    ASSERT_TRUE(opened);
    RunningApp& app = *opened;
    // Larger text, and the book closed, whose time read is written to the same file.
    app.press("alt+plus");
    std::this_thread::sleep_for(slowed(1000ms));
    app.press("ctrl+w");
    std::this_thread::sleep_for(slowed(1000ms));
    app.press("ctrl+q");
    expectQuestion(app, {"a setting that you changed"}, "a larger text");
    app.press("Return");
    EXPECT_TRUE(eventually([&] { return !app.shows(question); }));
    EXPECT_EQ(stored(), before);
    disk.makeRoom();
    // Saved as room returns, not only by what a quit writes.
    EXPECT_TRUE(app.comesToShow("Everything that could not be saved before has now been saved."));
    EXPECT_THAT(stored(), testing::HasSubstr(R"("size":"135")")) << stored();
    EXPECT_TRUE(app.quit());
}

TEST_F(FullDisk, AReadOnlyHomeWhereTheReaderChangedNothingAsksNothingAtTheQuit) {
    ASSERT_EQ(mount(nullptr, disk.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    RunningApp app;
    ASSERT_TRUE(app.comesToShow("cannot read its settings"));
    EXPECT_TRUE(app.shows("Read-only file system"));
    ASSERT_TRUE(answeredUntilGone(app, "cannot read its settings"));
    ASSERT_TRUE(app.comesToShow("My Books"));
    std::this_thread::sleep_for(slowed(1000ms));
    app.press("ctrl+q");
    EXPECT_TRUE(app.endsWell());
    EXPECT_FALSE(app.shows(question));
}

TEST_F(FullDisk, ABookmarkThatItsReadOnlyFolderRefusesSaysSoRatherThanAFullDisk) {
    const test::SmallDisk bookmarks(disk.path() / "bookmarks_", 256 << 10);
    ASSERT_TRUE(bookmarks.available());
    ASSERT_EQ(mount(nullptr, bookmarks.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    RunningApp app(book);
    ASSERT_TRUE(app.comesToShow("already in My Books"));
    ASSERT_TRUE(answeredUntilGone(app, "already in My Books"));
    ASSERT_TRUE(app.comesToShow("The ship sailed."));
    app.press("ctrl+b");
    ASSERT_TRUE(app.comesToShow(notSaved));
    EXPECT_TRUE(
        app.shows("Its folder, " + bookmarks.path().string() + "/, may not be written: Read-only file system."));
    EXPECT_FALSE(app.shows("The disk may be full."));
}
